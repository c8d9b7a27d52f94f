#pragma once

#include <chrono>
#include <cstdint>

namespace ZyvShim
{

// Every time that the shim keeps or reports is microseconds of the time of day.
inline uint64_t WallClockUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

inline constexpr uint64_t kUsPerMs = 1000;
inline constexpr uint64_t kUsPerSecond = 1000 * kUsPerMs;

}  // namespace ZyvShim
