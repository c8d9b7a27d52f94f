#pragma once

#include "host/scope/GpuScopePackets.h"

#include <cstdint>

// Turns GPU ticks into host microseconds, through the stream's latest pairing of the two clocks.
class GpuTimestampConverter
{
public:
    enum class Mode : uint32_t
    {
        Default = 0,
        AlwaysOnClock = 1,
        CommandProcessorSync = 2,
    };

    // `clockOffsetUs` moves the kernel's monotonic time to wall-clock time.
    void Reset(uint64_t clockOffsetUs);
    void SetMode(Mode mode) { m_mode = mode; }

    // Takes the sample of a TimeSync, TimeSyncKtime or TimeSyncCP packet; the last also sets its mode. Any other
    // packet is ignored.
    void Update(const WyxGpuScopeDataPacket& packet);

    // The counter whose values are ticks in the present mode.
    GpuScopeCounter TickCounter() const;

    // Before the first sample this is the time since the counter's start. The result wraps around.
    int64_t ToHostTime(int64_t ticks) const;

private:
    void TakeTimeSync(const GpuScopePayload& payload, uint64_t cpuOffsetUs);
    void TakeCommandProcessorSync(const GpuScopePayload& payload);
    uint64_t Microseconds(uint64_t ticks) const;

    Mode m_mode = Mode::Default;
    uint64_t m_clockOffsetUs = 0;
    uint64_t m_commandProcessorTicks = 0;

    // The latest sample in microseconds. Unsigned, so that a hostile stream cannot overflow the arithmetic.
    uint64_t m_cpuReference = 0;
    uint64_t m_coreReference = 0;
    uint64_t m_alwaysOnReference = 0;
};
