// The payloads that pair a CPU time with a GPU tick count.
#pragma once

#include "host/scope/GpuScopePackets.h"

#include <cstdint>

struct SplitWord64
{
    uint32_t low = 0;
    uint32_t high = 0;

    uint64_t Value() const { return uint64_t{high} << 32 | low; }
};

// The payload of TimeSync and TimeSyncKtime: a CPU time and three readings of the tick counter.
struct TimeSyncSample
{
    SplitWord64 seconds;
    uint32_t nanoseconds = 0;
    uint32_t unused = 0;
    SplitWord64 reference;
    SplitWord64 second;
    SplitWord64 third;
};
static_assert(sizeof(TimeSyncSample) == sizeof(GpuScopePayload));

// The payload of TimeSyncCP, which the command processor writes.
struct TimeSyncCPSample
{
    SplitWord64 seconds;
    uint32_t nanoseconds = 0;
    SplitWord64 ticks;
    uint32_t unused[5] = {};
};
static_assert(sizeof(TimeSyncCPSample) == sizeof(GpuScopePayload));

// The high words of the later two readings are unreliable. They become the reference's, plus one where the low word
// has wrapped since.
void FixTimeSyncHighWords(TimeSyncSample& sample);

// Derives a missing high word of the reference from that of the second reading.
void FixTimeSyncReferenceHigh(TimeSyncSample& sample);
