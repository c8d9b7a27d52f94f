#pragma once

#include <cstdint>

// A counter that a GPU scope stream carries.
struct GpuScopeCounter
{
    uint32_t group = 0;
    uint32_t countable = 0;

    bool operator==(const GpuScopeCounter&) const = default;
};

// The two counters whose values are timestamps.
inline constexpr GpuScopeCounter kCoreClockCounter = {0, 0};
inline constexpr GpuScopeCounter kAlwaysOnClockCounter = {27, 0};

// Their rates, in ticks per second.
inline constexpr uint64_t kCoreClockHz = 600'000'000;
inline constexpr uint64_t kAlwaysOnClockHz = 19'200'000;
