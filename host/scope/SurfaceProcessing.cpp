// The trace processor's answer to each packet: surfaces, their bins and markers, and the passing of time.
#include "host/scope/GLESTraceProcessorImpl.h"
#include "host/scope/MatchByPosition.h"
#include "host/scope/TraceLog.h"
#include "protocol/Records.h"

#include <ZyvProfiler/ScopeFrameMarker.h>

#include <algorithm>
#include <utility>

using KVR::kTraceLogTag;
using KVR::TraceSurface;

namespace
{

using DataPackets = std::vector<WyxGpuScopeDataPacket>;

constexpr uint32_t kFirstVersionWithDrawIds = 15;
constexpr uint32_t kFirstVersionWithLeadingUserPackets = 16;  // they come before their surface, no longer after it
constexpr uint32_t kFirstVersionWithBinDataPackets = 17;      // NewBin is a Data packet, no longer a Marker

bool IsFrameBoundary(const WyxGpuScopeDataPacket& packet)
{
    // The marker is tested first, since only in a User packet is the first payload word read as
    // flags; other bits set beside the frame marker do no harm.
    return packet.marker == WyxGpuScopeMarkerUser && (packet.payload[0] & ZyvDriver::kScopeFrameMarker) != 0;
}

bool HoldsFrameBoundary(const DataPackets& packets)
{
    return std::any_of(packets.begin(), packets.end(), IsFrameBoundary);
}

TraceSurface SurfaceFrom(const WyxGpuScopeSurfacePacket& packet)
{
    TraceSurface surface;
    // Copies just the layout part that both types share. The surface's id and times keep their
    // defaults until it is added and the first tick count arrives.
    static_cast<GpuScopeSurfaceLayout&>(surface) = static_cast<const GpuScopeSurfaceLayout&>(packet);
    surface.renderMode = packet.renderMode;
    surface.bucketId = packet.bucketId;
    surface.tiledMask = packet.tiledMask;
    surface.compressedMask = packet.compressedMask;
    return surface;
}

}  // namespace

void GLESTraceProcessorImpl::ProcessWyxHeader(GPUScopeParser*, const WyxGpuScopeHeaderPacket& packet)
{
    m_records.SetHeader(packet);
    // Nothing here switches the mode back, so a later header without this counter leaves the clock
    // as it is.
    if (std::find(packet.counters.begin(), packet.counters.end(), kAlwaysOnClockCounter) != packet.counters.end())
        m_clock.SetMode(GpuTimestampConverter::Mode::AlwaysOnClock);
    // The first header decides for good: a later one with another version does not change how draw
    // calls are matched.
    if (!m_strategy)
        ChooseStrategy(packet.version);
    m_drawIds.ForgetKeptResults();
}

void GLESTraceProcessorImpl::ChooseStrategy(uint32_t version)
{
    // Both conditions must hold: with the option on, version 15 matches by draw id and version 14
    // by position; with it off, even version 17 goes by position.
    if (m_options.drawIdStrategyAllowed && version >= kFirstVersionWithDrawIds)
    {
        CoreUtils::LogDebug(kTraceLogTag, "DrawcallProcessing: Using drawID");
        m_strategy = Strategy::ByDrawId;
    }
    else
    {
        CoreUtils::LogDebug(kTraceLogTag, "DrawcallProcessing: Using general approach");
        m_strategy = Strategy::ByPosition;
    }
}

void GLESTraceProcessorImpl::ProcessWyxStage(GPUScopeParser*, const WyxGpuScopeStagePacket& packet)
{
    // The time must be set first, because the recorder stamps what it opens and closes with the
    // time it was last given.
    UpdateTime(packet.values);
    m_stages.OnStage(packet);
}

void GLESTraceProcessorImpl::ProcessWyxDrawcall(GPUScopeParser*, const WyxGpuScopeDrawcallPacket& packet)
{
    UpdateTime(packet.values);
    // True means that a draw call was recorded. Begin packets, blits and draws without a start
    // give false, so their draw ids are not passed on.
    if (m_stages.OnDrawcall(packet))
        m_drawIds.OnDrawcallRecorded(packet.drawId);
}

// The parser gives a packet exactly one value for each counter of its stream's header.
void GLESTraceProcessorImpl::UpdateTime(const CounterValues& values)
{
    // Counters and values run in parallel: if the tick counter is third in the header, values[2]
    // is converted. When the header lacks it, the time stays where the last packet left it.
    const std::vector<GpuScopeCounter>& counters = m_records.Header().counters;
    const GpuScopeCounter tickCounter = m_clock.TickCounter();
    TraceSurface* surface = m_records.CurrentSurface();
    for (size_t i = 0; i < counters.size(); ++i)
    {
        if (counters[i] != tickCounter)
            continue;
        m_stages.SetTime(m_clock.ToHostTime(static_cast<int64_t>(values[i])));
        // Zero means not yet timed, so the first packet with a tick count after the surface packet
        // gives the surface its begin.
        if (surface && surface->begin == 0)
            surface->begin = m_stages.Time();
    }
}

void GLESTraceProcessorImpl::ProcessWyxSurface(GPUScopeParser*, const WyxGpuScopeSurfacePacket& packet)
{
    // The arrival of the next surface is what ends the previous one here. It is finished while it
    // is still current and before the recorder is reset, since finishing closes the recorder's
    // open stage and reads its time.
    if (TraceSurface* previous = m_records.CurrentSurface())
    {
        FinishSurface(*previous);
        m_stages.ResetAfterSurface();
    }
    m_stages.ForgetPreemption();

    TraceSurface surface = SurfaceFrom(packet);
    // What was collected ahead of this packet moves into the surface, and the exchange leaves the
    // pending members empty for the next one.
    surface.frameMarkers = std::exchange(m_pendingFrameMarkers, {});
    surface.dataPackets = std::exchange(m_pendingData, {});
    m_surfaceHoldsIB1 = std::exchange(m_pendingHoldsIB1, false);
    // Looks at the finished set of leading packets, so the order in which the IB1 timestamp and
    // the frame boundary came does not matter, unlike in AttachUserPacket.
    if (m_surfaceHoldsIB1 && HoldsFrameBoundary(surface.dataPackets))
        m_drawIds.ForgetKeptResults();
    m_records.AddSurface(std::move(surface));
}

void GLESTraceProcessorImpl::FinishSurface(TraceSurface& surface)
{
    // A surface packet sets no time itself, so this is the time of the last stage or draw call
    // packet.
    surface.end = m_stages.Time();
    m_stages.CloseDrawcallOpenedStage();
    m_records.EndCurrentBin(/*keep=*/!m_records.CurrentBin().stageIds.empty());

    if (m_records.DrawcallCount() == 0)
        return;
    if (m_strategy == Strategy::ByDrawId)
        m_drawIds.Match(m_records, surface);
    else
        KVR::MatchDrawcallsByPosition(m_records, surface);
}

void GLESTraceProcessorImpl::StartNewBin()
{
    // Directly rendered surfaces are not divided into bins, and a marker ahead of the first
    // surface has nothing to divide.
    const TraceSurface* surface = m_records.CurrentSurface();
    if (!surface || surface->renderMode == WyxRenderModeDirect)
        return;
    m_stages.CloseDrawcallOpenedStage();
    // A bin without draw calls is not kept, so a marker that comes before the surface's first draw
    // leaves no empty bin behind.
    m_records.EndCurrentBin(/*keep=*/!m_records.CurrentBin().drawcallIds.empty());
}

void GLESTraceProcessorImpl::ProcessWyxProgram(GPUScopeParser*, const WyxGpuScopeProgramPacket& packet)
{
    m_records.AddProgram(packet);
}

void GLESTraceProcessorImpl::ProcessWyxMarker(GPUScopeParser*, const WyxGpuScopeMarkerPacket& packet)
{
    if (packet.marker == WyxGpuScopeMarkerNewFrame)
        m_pendingFrameMarkers.push_back(packet.marker);
    else if (packet.marker == WyxGpuScopeMarkerNewBin && m_records.Header().version < kFirstVersionWithBinDataPackets)
        StartNewBin();
}

void GLESTraceProcessorImpl::ProcessWyxData(GPUScopeParser*, const WyxGpuScopeDataPacket& packet)
{
    const KVR::TraceHeader& header = m_records.Header();
    switch (packet.marker)
    {
    case WyxGpuScopeMarkerCmdFlush:
        // A flush belongs to the surface already under way; without one it is dropped.
        if (TraceSurface* surface = m_records.CurrentSurface())
            surface->dataPackets.push_back(packet);
        break;
    case WyxGpuScopeMarkerNewBin:
        if (header.version >= kFirstVersionWithBinDataPackets && header.scopeMode == ZyvStream::kScopeModeDrawcalls)
            StartNewBin();
        break;
    case WyxGpuScopeMarkerUser: AttachUserPacket(packet); break;
    case WyxGpuScopeMarkerTimeStampIB1:
        // Kept for the next surface, whatever the version, together with the flag that tells that
        // surface it holds one.
        m_pendingData.push_back(packet);
        m_pendingHoldsIB1 = true;
        break;
    default: m_clock.Update(packet); break;
    }
}

void GLESTraceProcessorImpl::AttachUserPacket(const WyxGpuScopeDataPacket& packet)
{
    const bool leadsItsSurface = m_records.Header().version >= kFirstVersionWithLeadingUserPackets;
    TraceSurface* surface = m_records.CurrentSurface();
    // Also guards the dereference below: past this point, a packet that does not lead its surface
    // has a current one to go to.
    if (!leadsItsSurface && !surface)
        return;
    DataPackets& packets = leadsItsSurface ? m_pendingData : surface->dataPackets;
    packets.push_back(packet);
    // The flag must belong to the same surface as the packet: the coming one in newer streams, the
    // current one in older.
    const bool holdsIB1 = leadsItsSurface ? m_pendingHoldsIB1 : m_surfaceHoldsIB1;
    if (IsFrameBoundary(packet) && holdsIB1)
        m_drawIds.OnFrameBoundary();
}

void GLESTraceProcessorImpl::ProcessError(GPUScopeParser*, const GpuScopeError& error)
{
    // An error is only logged; the records and the state gathered so far stay as they are.
    CoreUtils::LogError(kTraceLogTag, "%d: %s", static_cast<int>(error.code), error.message.c_str());
}
