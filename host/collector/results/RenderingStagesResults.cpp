/*
 * Converts traced surfaces into result records with their flags and stages, and decides which
 * surfaces begin a frame. Add builds the records while the trace data is at hand and keeps them
 * per context; MoveInto later appends them to a result object and only then links records, flags
 * and stages by pointers. The set of reported contexts outlives each handover, so that a context's
 * opening surface is made to begin a frame once and not after every poll.
 */
#include "host/collector/results/RenderingStagesResults.h"

#include "host/collector/LogTags.h"
#include "host/collector/results/ContextRecords.h"
#include "host/scope/Logger.h"

#include <ZyvProfiler/ScopeFrameMarker.h>
#include <ZyvProfiler/ZyvProfilerAPI.h>

#include <algorithm>
#include <cinttypes>

using namespace CoreUtils;

namespace ZyvProfiler
{
namespace
{

// The bits of a surface's tiled and compressed masks.
constexpr uint32_t kStencilAttachment = 1U << 0;
constexpr uint32_t kDepthAttachment = 1U << 1;
constexpr uint32_t kColorAttachment = 1U << 2;

// Names a surface in the log.
struct SurfacePlace
{
    uint64_t context;
    // Index within one batch of trace data, so it restarts at zero with each Add and is not the
    // index in the result object.
    size_t position;

    void Log(const char* what) const
    {
        LogDebug(kInterfaceTag, "Context %" PRIx64 ", surface %zu: %s", context, position, what);
    }
};

// With a tiled mask of 6 and a compressed mask of 4, color gets both attributes, depth only the
// tiled one and stencil 0.
uint32_t AttributesOf(const KVR::TraceSurface& surface, uint32_t attachment)
{
    uint32_t attributes = 0;
    if (surface.tiledMask & attachment)
        attributes |= kZyvpAttachmentTiled;
    if (surface.compressedMask & attachment)
        attributes |= kZyvpAttachmentCompressed;
    return attributes;
}

zyvpRenderingStagesSurface RecordOf(const KVR::TraceSurface& surface)
{
    // Zeroed because some members are set later or not at all: AddContext decides newFrame, and
    // MoveInto fills in the arrays with their counts.
    zyvpRenderingStagesSurface record = {};
    record.start = surface.begin;
    record.end = surface.end;
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // The halves 0x1 and 0x20 give 0x100000020.
    record.surfaceID = uint64_t{surface.surfacePtrHi} << 32 | surface.surfacePtrLo;
    record.width = surface.width;
    record.height = surface.height;
    record.colorBPP = surface.color;
    record.depthBPP = surface.depth;
    record.stencilBPP = surface.stencil;
    record.msaaSamples = surface.msaa;
    record.renderTargets = surface.renderTargets;
    record.binCount = surface.binCount;
    record.binWidth = surface.binWidth;
    record.binHeight = surface.binHeight;
    record.renderMode = static_cast<zyvpSurfaceRenderMode>(surface.renderMode);
    record.colorAttachmentAttributes = AttributesOf(surface, kColorAttachment);
    record.depthAttachmentAttributes = AttributesOf(surface, kDepthAttachment);
    record.stencilAttachmentAttributes = AttributesOf(surface, kStencilAttachment);
    return record;
}

std::vector<zyvpSurfaceStage> StagesOf(const KVR::TraceSurface& surface, const KVR::ContextTraceData& context)
{
    std::vector<zyvpSurfaceStage> stages;
    stages.reserve(surface.stageIds.size());
    for (const uint64_t id : surface.stageIds)
    {
        // Stage ids are positions in the context's own stage list, so surface and context must
        // come from the same batch.
        const KVR::TraceStage& stage = context.stages[id];
        stages.push_back({stage.begin, stage.end, static_cast<zyvpSurfaceStageType>(stage.stageType), nullptr});
    }
    return stages;
}

std::vector<zyvpSurfaceCmdBufferFlag> FlagsOf(const KVR::TraceSurface& surface, const SurfacePlace& place)
{
    std::vector<zyvpSurfaceCmdBufferFlag> flags;
    for (const WyxGpuScopeDataPacket& packet : surface.dataPackets)
    {
        if (packet.marker == WyxGpuScopeMarkerCmdFlush)
        {
            const uint32_t reason = packet.payload[0];
            // Reasons above kZyvpCmdBufferFlushUnknown are lowered to it; the log line below still
            // shows the raw number.
            flags.push_back(std::min(static_cast<zyvpSurfaceCmdBufferFlag>(reason), kZyvpCmdBufferFlushUnknown));
            LogDebug(kInterfaceTag, "Context %" PRIx64 ", surface %zu: Flush command buffer flag: %u - '%s'",
                     place.context, place.position, reason, ZyvProfilerAPI::GetCommandBufferFlagName(flags.back()));
        }
        else if (packet.marker == WyxGpuScopeMarkerTimeStampIB1)
        {
            place.Log("IB1 marker flag");
            flags.push_back(kZyvpCmdBufferBegin);
        }
    }
    return flags;
}

bool HasDriverFrameMarker(const KVR::TraceSurface& surface, const SurfacePlace& place)
{
    if (std::count(surface.frameMarkers.begin(), surface.frameMarkers.end(), WyxGpuScopeMarkerNewFrame) == 0)
        return false;
    place.Log("Received SCOPE new frame marker.");
    return true;
}

// The shim's mark counts only on a surface that also begins a command buffer.
bool HasShimFrameMarker(const KVR::TraceSurface& surface, uint32_t userDelimiters, const SurfacePlace& place)
{
    const uint32_t mask = userDelimiters != 0 ? userDelimiters : ZyvDriver::kScopeFrameMarker;
    bool marked = false;
    bool beginsCommandBuffer = false;
    // Goes through all packets even after a match, because the command buffer may begin before or
    // after the mark.
    for (const WyxGpuScopeDataPacket& packet : surface.dataPackets)
    {
        beginsCommandBuffer |= packet.marker == WyxGpuScopeMarkerTimeStampIB1;
        // The payload must have every bit of the mask: for a mask of 0x6, 0x7 matches and 0x2 does
        // not.
        if (packet.marker == WyxGpuScopeMarkerUser && (packet.payload[0] & mask) == mask)
        {
            LogDebug(kInterfaceTag, "Context %" PRIx64 ", surface %zu: Received new frame user marker 0x%x.",
                     place.context, place.position, packet.payload[0]);
            marked = true;
        }
    }
    return marked && beginsCommandBuffer;
}

bool IsMarkedAsNewFrame(const KVR::TraceSurface& surface, const FrameMarkerRule& rule, const SurfacePlace& place)
{
    // The driver's check runs first and the shim's stands on the left of the "or", so neither
    // result keeps the other's markers out of the log.
    const bool byDriver = rule.useDriverMarkers && HasDriverFrameMarker(surface, place);
    return HasShimFrameMarker(surface, rule.userDelimiters, place) || byDriver;
}

}  // namespace

void RenderingStagesResults::Add(const KVR::TraceData& data, int pid, const FrameMarkerRule& rule)
{
    for (const auto& [contextId, context] : data)
    {
        // A context without surfaces must not reach AddContext, which would count it as reported
        // and so deny its first real surface the new frame.
        if (!context.surfaces.empty())
            AddContext({pid, contextId}, context, rule);
    }
}

void RenderingStagesResults::AddContext(const UniqueContextKey& key, const KVR::ContextTraceData& data,
                                        const FrameMarkerRule& rule)
{
    const bool firstReport = m_reportedContexts.insert(key).second;
    Context& context = FindOrAddContext(m_pending, key);
    for (size_t position = 0; position < data.surfaces.size(); ++position)
    {
        const KVR::TraceSurface& source = data.surfaces[position];
        const SurfacePlace place = {context.contextID, position};
        Surface surface = {RecordOf(source), FlagsOf(source, place), StagesOf(source, data)};
        // The first surface ever reported for a context begins a frame even if it is unmarked. In
        // later batches position 0 needs a marker like the rest, until ForgetContexts is called.
        surface.record.newFrame = IsMarkedAsNewFrame(source, rule, place) || (firstReport && position == 0);
        if (surface.record.newFrame)
            place.Log("Marking the surface as a new frame.");
        context.surfaces.push_back(std::move(surface));
    }
}

void RenderingStagesResults::MoveInto(RenderingStagesData& out)
{
    for (Context& context : m_pending)
        MoveInto(out, context);
    Clear();
}

void RenderingStagesResults::MoveInto(RenderingStagesData& out, Context& context)
{
    const UniqueContextKey contextKey = {context.pid, context.contextID};
    std::vector<zyvpRenderingStagesSurface>& surfaces = out.surfaces[contextKey];
    for (Surface& surface : context.surfaces)
    {
        // Taken before the surface is added, so that the size is its index. If the object already
        // holds three surfaces, the next one gets index 3, and the entries of earlier polls are
        // not overwritten.
        const UniqueTraceDataKey key = {context.pid, context.contextID, surfaces.size()};
        zyvpRenderingStagesSurface& record = surfaces.emplace_back(surface.record);
        // Each count is read before the move that empties its vector.
        record.flagCount = surface.flags.size();
        record.flags = Adopt(out.commandBufferFlags, key, std::move(surface.flags));
        record.stageCount = surface.stages.size();
        record.stages = Adopt(out.stages, key, std::move(surface.stages));
    }

    // Follows the loop, since adding a surface may move the whole array. For the same reason the
    // pointer is renewed at each handover, even if the context has a record already.
    zyvpRenderingStagesContext& record = FindOrAddContext(out.contexts, contextKey);
    record.contextType = kZyvpContextGL;
    record.surfaces = surfaces.data();
    record.surfaceCount = surfaces.size();
}

}  // namespace ZyvProfiler
