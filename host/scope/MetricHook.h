#pragma once

#include "host/scope/GpuScopePackets.h"

#include <cstdint>
#include <functional>
#include <span>
#include <unordered_set>

// What the trace processor asks of the metric catalogue.
class MetricHook
{
public:
    using MetricIds = std::unordered_set<uint64_t>;
    using ValueCallback = std::function<void(uint64_t metricKey, double value)>;

    virtual ~MetricHook() = default;

    // Calls `onValue`, before it returns, for each enabled metric that it can compute from the counter values of one
    // stage or draw call. `counters` and `values` are equally long. Runs on the thread that processes the trace.
    virtual void ComputeMetricValues(uint32_t mode, std::span<const GpuScopeCounter> counters,
                                     std::span<const uint64_t> values, const MetricIds& enabledMetrics,
                                     uint64_t timeBase, const ValueCallback& onValue) = 0;
};
