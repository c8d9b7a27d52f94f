// The performance counters of this driver. They cover the application's calls on one context.
#pragma once

#include <cstdint>

namespace ZyvDriver::Workstation
{

inline constexpr uint32_t kCounterGroup = 1;

enum Counter : uint32_t
{
    kCounterDraws,     // GL_UNSIGNED_INT
    kCounterVertices,  // GL_UNSIGNED_INT64_AMD, over all instances
    kCounterElapsed,   // GL_FLOAT, in microseconds
    kCounterBusy,      // GL_PERCENTAGE_AMD: the share of that time spent rendering or waiting for it
    kCounterCount,
};

}  // namespace ZyvDriver::Workstation
