// The ways in which a metric can be measured.
#pragma once

#include <cstdint>

namespace ZyvProfiler
{

enum MetricMode : uint32_t
{
    kMetricModePeriodic = 1,
    kMetricModeDrawcall = 2,
    kMetricModeRenderCall = 3,
};

constexpr bool IsMetricMode(uint32_t mode)
{
    return mode >= kMetricModePeriodic && mode <= kMetricModeRenderCall;
}

// The mode's bit in a mode mask.
constexpr uint32_t ModeBit(uint32_t mode)
{
    return IsMetricMode(mode) ? 1U << (mode - 1) : 0;
}

}  // namespace ZyvProfiler
