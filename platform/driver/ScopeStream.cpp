/*
 * Turns timed work into the 32-bit words of a scope stream. The packet writers append to a
 * caller's vector, and MakeStream later puts the header, the counter list and a time sync in front
 * of those packets. Stage and draw packets carry one 64-bit value for each configured counter,
 * derived from a clock reading by the same conversion as the time sync, so a host can relate the
 * two.
 */
#include "platform/driver/ScopeStream.h"

#include <algorithm>

namespace ZyvDriver::Workstation
{

namespace
{

constexpr uint32_t kStreamVersion = 17;

// The second word of a stage or draw packet has the stage from bit 27 up, the draw type from bit
// 22 and the draw id below that. Stage 1, draw type 2 and id 3 give 0x08800003. Ids fit in 22 bits
// because the recorder numbers draws afresh in each frame and cuts a frame at 2^20 words, of which
// every draw takes several.
constexpr unsigned kStageShift = 27;
constexpr unsigned kDrawtypeShift = 22;

using AlwaysOnTicks = std::chrono::duration<uint64_t, std::ratio<1, kAlwaysOnClockHz>>;
using CoreTicks = std::chrono::duration<uint64_t, std::ratio<1, kCoreClockHz>>;

uint32_t Low(uint64_t value)
{
    return static_cast<uint32_t>(value);
}

uint32_t High(uint64_t value)
{
    return static_cast<uint32_t>(value >> 32);
}

// Converts from the clock's epoch and rounds down to whole ticks. A counter that is not one of the
// two clocks reads 0 but still takes its place in the packet.
uint64_t ValueOf(GpuScopeCounter counter, Clock::time_point time)
{
    if (counter == kAlwaysOnClockCounter)
        return std::chrono::duration_cast<AlwaysOnTicks>(time.time_since_epoch()).count();
    if (counter == kCoreClockCounter)
        return std::chrono::duration_cast<CoreTicks>(time.time_since_epoch()).count();
    return 0;
}

// Blits would fall to the default, but the recorder writes no draw packet for them.
uint32_t DrawtypeOf(Work work)
{
    switch (work)
    {
    case Work::Clear: return WyxGpuScopeDrawtypeClear;
    case Work::Dispatch: return WyxGpuScopeDrawtypeDispatch;
    case Work::InstancedDraw: return WyxGpuScopeDrawtypeInstancedDraw;
    default: return WyxGpuScopeDrawtypeDraw;
    }
}

// Each value is capped at the largest its field can hold, so that it can't spill into the next
// one: 16 samples are stored as 15. One colour attachment, 4 samples, 8 stencil, 24 depth and 32
// colour bits pack to 0x20180841.
uint32_t PackFormats(const RenderTargetHeader& header)
{
    const auto field = [](uint32_t value, unsigned first, unsigned bits) {
        return std::min(value, (1U << bits) - 1) << first;
    };
    return field(header.colorAttachments, 0, 4) | field(header.samples, 4, 4) | field(header.stencilBits, 8, 8) |
           field(header.depthBits, 16, 8) | field(header.colorBits, 24, 8);
}

void Append(ScopeWords& out, std::initializer_list<uint32_t> words)
{
    out.insert(out.end(), words);
}

// Data packets have a fixed length, so the rest of the payload is filled with zeros. A payload
// longer than kGpuScopeDataPayloadWords would lose its end.
void WriteData(ScopeWords& out, uint32_t marker, std::initializer_list<uint32_t> payload)
{
    Append(out, {WyxGpuScopePacketTypeData, marker});
    Append(out, payload);
    out.resize(out.size() + kGpuScopeDataPayloadWords - payload.size());
}

}  // namespace

ScopeStreamWriter::ScopeStreamWriter(uint32_t mode, std::vector<GpuScopeCounter> counters)
    : m_mode(mode), m_counters(std::move(counters))
{
}

ScopeWords ScopeStreamWriter::MakeStream(const ScopeWords& packets) const
{
    // The first word is the length of the whole stream in bytes, which is known only at the end;
    // until then it holds 0.
    ScopeWords stream = {0, kStreamVersion, m_mode, static_cast<uint32_t>(m_counters.size())};
    for (const GpuScopeCounter& counter : m_counters)
        Append(stream, {counter.group, counter.countable});
    // Written into every stream from the same stored readings, since each stream has to stand
    // alone.
    WriteTimeSync(stream);
    stream.insert(stream.end(), packets.begin(), packets.end());
    stream.front() = static_cast<uint32_t>(stream.size() * sizeof(uint32_t));
    return stream;
}

// A host looks for the user marker behind a command buffer's beginning, and for the plain one when the shim
// has found no delimiter.
void ScopeStreamWriter::WriteFrameStart(ScopeWords& out, uint32_t marker)
{
    Append(out, {WyxGpuScopePacketTypeMarker, WyxGpuScopeMarkerNewFrame});
    WriteData(out, WyxGpuScopeMarkerTimeStampIB1, {});
    WriteData(out, WyxGpuScopeMarkerUser, {marker});
}

// The whole surface is one bin.
void ScopeStreamWriter::WriteSurface(ScopeWords& out, const RenderTarget& target)
{
    const RenderTargetHeader& header = target.header;
    // The size appears twice: once for the surface and once, after the bin count of 1, for its
    // only bin.
    Append(out, {WyxGpuScopePacketTypeSurface, header.width, header.height, PackFormats(header), 1, header.width,
                 header.height, Low(target.id), High(target.id), WyxRenderModeDirect});
}

void ScopeStreamWriter::WriteStageBegin(ScopeWords& out, WyxGpuScopeStage stage, Clock::time_point time) const
{
    WriteTimed(out, WyxGpuScopePacketTypeStage, stage, WyxGpuScopeEventHeader, time);
}

void ScopeStreamWriter::WriteStageEnd(ScopeWords& out, WyxGpuScopeStage stage, Clock::time_point time) const
{
    WriteTimed(out, WyxGpuScopePacketTypeStage, stage, WyxGpuScopeEventFooter, time);
}

// The id bits stay 0 here; the id comes with the packet that WriteDraw adds once the draw is done.
void ScopeStreamWriter::WriteDrawBegin(ScopeWords& out, WyxGpuScopeStage stage, Clock::time_point time) const
{
    WriteTimed(out, WyxGpuScopePacketTypeDrawcall, stage, WyxGpuScopeDrawtypeBegin << kDrawtypeShift, time);
}

void ScopeStreamWriter::WriteDraw(ScopeWords& out, WyxGpuScopeStage stage, Work work, uint32_t drawId,
                                  Clock::time_point time) const
{
    WriteTimed(out, WyxGpuScopePacketTypeDrawcall, stage, DrawtypeOf(work) << kDrawtypeShift | drawId, time);
}

// The sample is in the unit of the counter that the host will take its times from.
void ScopeStreamWriter::WriteTimeSync(ScopeWords& out) const
{
    // Without the always-on counter the sync falls back to core clock ticks, even if that counter
    // was not asked for either.
    const bool hasAlwaysOn = std::find(m_counters.begin(), m_counters.end(), kAlwaysOnClockCounter) != m_counters.end();
    const uint64_t ticks = ValueOf(hasAlwaysOn ? kAlwaysOnClockCounter : kCoreClockCounter, m_syncTime);
    const std::chrono::nanoseconds wall = m_syncWallTime.time_since_epoch();
    // Splits the wall time into whole seconds and the remainder: 1.5 s becomes 1 and 500000000.
    const auto seconds = static_cast<uint64_t>(wall / std::chrono::seconds(1));
    const auto nanoseconds = static_cast<uint32_t>((wall % std::chrono::seconds(1)).count());
    WriteData(out, WyxGpuScopeMarkerTimeSync,
              {Low(seconds), High(seconds), nanoseconds, 0, Low(ticks), High(ticks), Low(ticks), High(ticks),
               Low(ticks), High(ticks)});
}

void ScopeStreamWriter::WriteTimed(ScopeWords& out, uint32_t packet, WyxGpuScopeStage stage, uint32_t detail,
                                   Clock::time_point time) const
{
    Append(out, {packet, stage << kStageShift | detail});
    // The values carry no labels. They follow the order of the counter list in the header, low
    // word first, so the two loops over m_counters must keep the same order.
    for (const GpuScopeCounter& counter : m_counters)
    {
        const uint64_t value = ValueOf(counter, time);
        Append(out, {Low(value), High(value)});
    }
}

}  // namespace ZyvDriver::Workstation
