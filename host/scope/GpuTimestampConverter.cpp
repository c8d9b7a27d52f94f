/*
 * Keeps one pair of references, a host time and a GPU time, both in microseconds, and converts
 * ticks by their distance from the GPU one. Update feeds the pair from time sync packets, and
 * ToHostTime reads it. The mode decides which clock rate and which GPU reference are used, so it
 * has to be set before the samples that it should apply to.
 */
#include "host/scope/GpuTimestampConverter.h"

#include "host/scope/TimeSyncSample.h"
#include "protocol/GpuScopeCounter.h"

#include <bit>

namespace
{

constexpr uint64_t kUsPerSecond = 1'000'000;
constexpr uint32_t kNsPerUs = 1'000;
// A double, so that a clock rate that is not a whole number of MHz keeps its fraction.
constexpr double kCoreTicksPerUs = static_cast<double>(kCoreClockHz) / kUsPerSecond;
constexpr double kAlwaysOnTicksPerUs = static_cast<double>(kAlwaysOnClockHz) / kUsPerSecond;

template <typename Sample>
uint64_t CpuTimeUs(const Sample& sample)
{
    // Whole microseconds: 2 s and 5,000,999 ns give 2,000,000 + 5,000 = 2,005,000.
    return sample.seconds.Value() * kUsPerSecond + sample.nanoseconds / kNsPerUs;
}

}  // namespace

void GpuTimestampConverter::Reset(uint64_t clockOffsetUs)
{
    *this = {};
    // Set after the line above, which clears each member. That line also puts the mode back to
    // Default, so SetMode has to follow Reset.
    m_clockOffsetUs = clockOffsetUs;
}

void GpuTimestampConverter::Update(const WyxGpuScopeDataPacket& packet)
{
    switch (packet.marker)
    {
    case WyxGpuScopeMarkerTimeSync: TakeTimeSync(packet.payload, 0); break;
    case WyxGpuScopeMarkerTimeSyncKtime: TakeTimeSync(packet.payload, m_clockOffsetUs); break;
    case WyxGpuScopeMarkerTimeSyncCP: TakeCommandProcessorSync(packet.payload); break;
    default: break;
    }
}

void GpuTimestampConverter::TakeTimeSync(const GpuScopePayload& payload, uint64_t cpuOffsetUs)
{
    auto sample = std::bit_cast<TimeSyncSample>(payload);
    m_cpuReference = CpuTimeUs(sample) + cpuOffsetUs;
    switch (m_mode)
    {
    case Mode::Default: m_coreReference = Microseconds(sample.reference.Value()); break;
    case Mode::CommandProcessorSync: m_coreReference = Microseconds(m_commandProcessorTicks); break;
    case Mode::AlwaysOnClock:
        // Goes before the conversion, which reads the reference.
        FixTimeSyncReferenceHigh(sample);
        m_alwaysOnReference = Microseconds(sample.reference.Value());
        break;
    }
}

void GpuTimestampConverter::TakeCommandProcessorSync(const GpuScopePayload& payload)
{
    const auto sample = std::bit_cast<TimeSyncCPSample>(payload);
    // The mode comes first, because Microseconds picks its rate by it. Coming from AlwaysOnClock,
    // the ticks would otherwise be divided by the wrong rate.
    m_mode = Mode::CommandProcessorSync;
    m_commandProcessorTicks = sample.ticks.Value();
    m_cpuReference = CpuTimeUs(sample);
    m_coreReference = Microseconds(m_commandProcessorTicks);
}

GpuScopeCounter GpuTimestampConverter::TickCounter() const
{
    // CommandProcessorSync counts in core clock ticks, as Default does.
    return m_mode == Mode::AlwaysOnClock ? kAlwaysOnClockCounter : kCoreClockCounter;
}

int64_t GpuTimestampConverter::ToHostTime(int64_t ticks) const
{
    const uint64_t gpuReference = m_mode == Mode::AlwaysOnClock ? m_alwaysOnReference : m_coreReference;
    // With a GPU reference of 500 and a CPU reference of 10,000, ticks worth 620 us give 10,120.
    // Ticks worth 400 us lie before the sample: 400 - 500 wraps around, and adding 10,000 wraps it
    // back to 9,900.
    return static_cast<int64_t>(Microseconds(static_cast<uint64_t>(ticks)) - gpuReference + m_cpuReference);
}

// Ticks are signed, and the quotient is cut toward zero.
uint64_t GpuTimestampConverter::Microseconds(uint64_t ticks) const
{
    const double ticksPerUs = m_mode == Mode::AlwaysOnClock ? kAlwaysOnTicksPerUs : kCoreTicksPerUs;
    const double microseconds = static_cast<double>(static_cast<int64_t>(ticks)) / ticksPerUs;
    // The step through int64_t is needed: converting a negative double straight to an unsigned
    // type is undefined.
    return static_cast<uint64_t>(static_cast<int64_t>(microseconds));
}
