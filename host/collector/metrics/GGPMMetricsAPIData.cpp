/*
 * Accepts two modes at initialisation and answers lookups of countables by metric id.
 */
#include "host/collector/metrics/GGPMMetricsAPIData.h"

#include "host/collector/LogTags.h"
#include "host/scope/Logger.h"

namespace ZyvProfiler
{

bool GGPMMetricsAPIData::Init(uint32_t mode, const std::string& /*gpuName*/, uint32_t /*maxGpuClock*/)
{
    if (mode != kSamplingMode && mode != kDrawcallMode)
    {
        CoreUtils::LogWarning(kCollectorTag, "Tried to initalize GGPMMetricsAPIData with unsupported mode %d",
                              static_cast<int>(mode));
        // A refused mode leaves the flag as it was, even after an earlier success.
        return false;
    }
    initialized = true;
    return true;
}

bool GGPMMetricsAPIData::GetCountables(uint32_t metricId, std::vector<MetricCountable>& out) const
{
    // The caller gets a copy; for an unknown id its vector stays untouched.
    const auto entry = countables.find(metricId);
    if (entry == countables.end())
        return false;
    out = entry->second;
    return true;
}

}  // namespace ZyvProfiler
