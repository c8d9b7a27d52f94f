// Results carry the time of day, and traces the boot clock. A reading of both at one moment relates them.
#pragma once

#include <cstdint>
#include <optional>

namespace RenderStages
{

struct ClockReading
{
    uint64_t timeOfDayMicroseconds;
    uint64_t bootNanoseconds;
};

std::optional<ClockReading> ReadClocks();

void SetStartOfTrace(const ClockReading& reading);

uint64_t ToBootNanoseconds(uint64_t timeOfDayMicroseconds);

}  // namespace RenderStages
