#pragma once

#include "host/scope/MetricMode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZyvProfiler
{

// As a pid: no process. It owns the catalogue's own lists.
inline constexpr uint32_t kNoProcess = 0xFFFFFFFE;

// A hardware counter.
struct MetricCountable
{
    uint32_t group = 0;
    uint32_t countable = 0;
    double value = 0;  // these two are used once it has been copied into a value slot
    bool valid = false;
};

// A metric as its source describes it. Any of the texts may be null.
struct MetricDefinition
{
    const char* name = nullptr;
    const char* description = nullptr;
    const char* counterKey = nullptr;
    uint32_t metricId = 0;  // the key of its countables
    uint32_t state = 0;

    bool IsInvalid() const { return state == 1 || state == 3 || state == 4; }
    bool NeedsNoCountables() const { return state == 5; }
};

// An entry of the catalogue.
struct MetricRecord
{
    uint32_t id = 0;  // unique over all modes
    uint32_t owner = kNoProcess;
    uint64_t context = 0;
    const MetricDefinition* definition = nullptr;  // null for a built-in metric
    std::vector<MetricCountable> countables;
    uint32_t modeMask = 0;  // 0 when it cannot be enabled
    int32_t reserved = -1;
    std::string name;
    std::string counterKey;
    std::string description;
};

struct BuiltInMetric
{
    const char* name;
    const char* description;
    uint32_t mode;
    uint32_t modeMask;
};

inline constexpr BuiltInMetric kEglMetric = {"EGL", "", kMetricModePeriodic, 0};
inline constexpr BuiltInMetric kFpsMetric = {"FPS", "Frames per Second", kMetricModePeriodic,
                                             ModeBit(kMetricModePeriodic)};
inline constexpr BuiltInMetric kFrameTimeMetric = {"Avg Frame Time", "Time for one frame in seconds",
                                                   kMetricModePeriodic, ModeBit(kMetricModePeriodic)};
inline constexpr BuiltInMetric kBuiltInMetrics[] = {kEglMetric, kFpsMetric, kFrameTimeMetric};

}  // namespace ZyvProfiler
