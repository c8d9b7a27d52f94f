#pragma once

#include "host/scope/MetricHook.h"
#include "host/scope/TraceData.h"

#include <vector>

namespace KVR
{

// Asks the metric hook for the metric values of a stage or a draw call.
class MetricCalculator
{
public:
    explicit MetricCalculator(MetricHook* hook) : m_hook(hook) {}

    void SetEnabledMetrics(const std::vector<uint64_t>& ids) { m_enabled = {ids.begin(), ids.end()}; }

    // Does nothing unless there is a value for each of `counters`.
    void Compute(const std::vector<GpuScopeCounter>& counters, const CounterValues& values,
                 MetricValues& metrics) const;

private:
    MetricHook* m_hook;
    MetricHook::MetricIds m_enabled;
};

}  // namespace KVR
