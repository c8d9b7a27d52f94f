/*
 * Passes the counter values of one stage or draw call to the metric hook and stores the answers by
 * metric key.
 */
#include "host/scope/MetricCalculator.h"

#include "host/scope/MetricMode.h"

#include <cmath>

namespace KVR
{
namespace
{

constexpr uint64_t kTimeUnitsPerSecond = 1'000'000;

}  // namespace

void MetricCalculator::Compute(const std::vector<GpuScopeCounter>& counters, const CounterValues& values,
                               MetricValues& metrics) const
{
    if (!m_hook || values.size() != counters.size())
        return;
    // Keys that the hook does not report keep their old value. A NaN, as 0.0 / 0.0 gives, is
    // stored as 0.
    m_hook->ComputeMetricValues(
        ZyvProfiler::kMetricModeDrawcall, counters, values, m_enabled, kTimeUnitsPerSecond,
        [&metrics](uint64_t key, double value) { metrics[key] = std::isnan(value) ? 0.0 : value; });
}

}  // namespace KVR
