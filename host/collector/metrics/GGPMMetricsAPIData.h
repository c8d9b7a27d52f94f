#pragma once

#include "host/collector/metrics/MetricRecord.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace ZyvProfiler
{

// The metric definitions of a GPU and the countables that each needs. The library itself has none to put here.
struct GGPMMetricsAPIData
{
    static constexpr uint32_t kSamplingMode = 0;
    static constexpr uint32_t kDrawcallMode = 2;

    // False for any other mode than those two.
    bool Init(uint32_t mode, const std::string& gpuName, uint32_t maxGpuClock);
    // False, with `out` untouched, for an unknown id.
    bool GetCountables(uint32_t metricId, std::vector<MetricCountable>& out) const;

    bool initialized = false;
    std::vector<const MetricDefinition*> definitions;  // not owned
    std::unordered_map<uint32_t, std::vector<MetricCountable>> countables;
};

}  // namespace ZyvProfiler
