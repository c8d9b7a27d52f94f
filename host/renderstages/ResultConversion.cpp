// From the profiler's results to work items.
#include "host/renderstages/Sessions.h"
#include "host/renderstages/SurfaceAttributes.h"
#include "host/renderstages/WorkQueue.h"

#include <algorithm>
#include <cinttypes>
#include <span>

using namespace CoreUtils;
using namespace RenderStages;

namespace
{

using Context = zyvpRenderingStagesContext;
using Surface = zyvpRenderingStagesSurface;
using Stage = zyvpSurfaceStage;

std::atomic<size_t> gQueuedSubmissions = 0;  // over the life of the process, for the log

// Stages of these two types are passed over before an item is made, so they are neither written to
// a trace nor counted in the totals.
bool IsInternal(const Stage& stage)
{
    return stage.type == kZyvpStageInternalA || stage.type == kZyvpStageInternalB;
}

// Takes any record with a start and an end in microseconds. The start keeps its unit and the
// length becomes nanoseconds: 1000 to 1250 gives timestamp 1000 and duration 250000. The
// subtraction is unsigned, so an end before the start would wrap around to a huge duration;
// FaultOf turns such surfaces and their stages away beforehand.
WorkItem ItemFor(const auto& span, int32_t stageID)
{
    WorkItem item;
    item.timestampMicroseconds = static_cast<uint64_t>(span.start);
    item.durationNanoseconds =
        (static_cast<uint64_t>(span.end) - item.timestampMicroseconds) * kNanosecondsPerMicrosecond;
    item.stageID = stageID;
    return item;
}

WorkItem StageItem(const Context& context, const Stage& stage)
{
    WorkItem item = ItemFor(stage, static_cast<int32_t>(stage.type));
    item.contextID = context.contextID;
    return item;
}

// A surface and its stages carry the same handles.
void SetHandles(WorkItem& item, const Context& context, const Surface& surface)
{
    // Only a Vulkan context has its surface ID passed on as the render target. For other contexts
    // the field keeps its default.
    if (context.contextType == kZyvpContextVulkan)
        item.renderTargetHandle = surface.surfaceID;
    // Without a submission the remaining handles keep their defaults, and the item is still
    // queued.
    if (surface.submission == nullptr)
        return;
    item.commandBufferHandle = surface.submission->commandBufferHandle;
    item.renderPassHandle = surface.submission->renderPassHandle;
    item.submissionID = surface.submission->submissionID;
}

WorkItem SubmissionItem(const Context& context, const zyvpQueueSubmission& submission)
{
    WorkItem item = ItemFor(submission, WorkItem::kQueueSubmissionStageID);
    item.pid = static_cast<uint32_t>(context.pid);
    item.tid = submission.threadID;
    item.submissionID = submission.submissionID;
    item.queueHandle = submission.queueHandle;
    item.commandBufferCount = submission.commandBufferCount;
    if (item.commandBufferCount != 0)
    {
        // The trace thread reads the item later, so the item owns a copy of the handles and does
        // not point into the profiler's record. With a count of 0 the pointer stays null.
        item.commandBuffers = std::make_unique<uint64_t[]>(item.commandBufferCount);
        std::copy_n(submission.commandBufferHandles, item.commandBufferCount, item.commandBuffers.get());
    }
    // The total that is printed is the count before this submission, so the first one shows 0.
    LogDebug(kLogTag,
             "VkSubmitQueue API [pid %u][contextID 0x%" PRIx64 "][totalAPIs = %zu][stage = %d][submissionID %d]",
             context.pid, context.contextID, gQueuedSubmissions++, item.stageID, item.submissionID);
    return item;
}

// The conversion of one poll's results.
class Conversion
{
public:
    explicit Conversion(StopNumber lastStop) : m_lastStop(lastStop) {}

    // Queues a context's submissions and their stages ahead of its surfaces. The queue keeps that
    // order up to the sessions.
    void QueueContext(const Context& context, size_t contextCount)
    {
        if (context.queueSubmissions != nullptr)
            QueueSubmissionBlock(context, *context.queueSubmissions);

        LogDebug(kLogTag,
                 "GpuRenderingStagesDataSource::ProcessPollResults Process: %i NumContexts: %zu, NumSurfaces: %zu",
                 context.pid, contextCount, static_cast<size_t>(context.surfaceCount));
        const Surface* previous = nullptr;
        for (const Surface& surface : std::span(context.surfaces, context.surfaceCount))
        {
            if (const char* fault = FaultOf(surface, previous))
                LogDebug(kLogTag, "Skipping %s", fault);
            else
                QueueSurface(context, surface, /*isFirst=*/previous == nullptr);
            // Moves on past a skipped surface as well: the next one is compared with its direct
            // neighbour in the list, not with the last one that was queued.
            previous = &surface;
        }
    }

    // The totals cover all contexts given to this object. They count what was queued, so skipped
    // surfaces, skipped stages and internal stages are left out, and submissions are not counted
    // at all.
    void LogTotals(size_t contextCount) const
    {
        LogDebug(kLogTag, "Received %zu total contexts, %zu total surfaces and %zu total stages", contextCount,
                 m_surfaces, m_stages);
    }

private:
    // Every item of a conversion passes through here, which is what gives each of them the stop
    // number. An item queued directly would lack it, and the number decides which sessions the
    // item is for.
    void Queue(WorkItem item) const
    {
        item.lastStopNumber = m_lastStop;
        QueueWork(std::move(item));
    }

    void QueueSubmissionBlock(const Context& context, const zyvpQueueSubmissionBlock& block)
    {
        for (const zyvpQueueSubmission& submission : std::span(block.submissions, block.submissionCount))
            Queue(SubmissionItem(context, submission));
        for (const Stage& stage : std::span(block.stages, block.stageCount))
        {
            if (!IsInternal(stage))
                QueueSurfacelessStage(context, stage);
        }
    }

    // Has no surface to take handles from, so it uses the stage's own submission, if there is one.
    // Render pass and render target keep their defaults.
    void QueueSurfacelessStage(const Context& context, const Stage& stage)
    {
        WorkItem item = StageItem(context, stage);
        if (stage.submission != nullptr)
        {
            item.submissionID = stage.submission->submissionID;
            item.commandBufferHandle = stage.submission->commandBufferHandle;
        }
        LogDebug(kLogTag, "DegenSurfStage [pid %u][contextID 0x%" PRIx64 "][Stage = %d][submissionID %d]", context.pid,
                 context.contextID, item.stageID, item.submissionID);
        Queue(std::move(item));
        ++m_stages;
    }

    // Expects a surface that FaultOf has passed. The surface's item is queued before those of its
    // stages.
    void QueueSurface(const Context& context, const Surface& surface, bool isFirst)
    {
        WorkItem item = ItemFor(surface, WorkItem::kSurfaceStageID);
        item.extraData = SurfaceAttributes(surface);
        // Only the first surface in a context's list brings the process and context IDs along.
        // Stage items carry the context ID themselves.
        if (isFirst)
        {
            item.hasContextSpec = true;
            item.pid = static_cast<uint32_t>(context.pid);
            item.contextID = context.contextID;
        }
        SetHandles(item, context, surface);
        LogDebug(kLogTag, "Surfaces [pid %u][contextID 0x%" PRIx64 "][surfaceID 0x%" PRIx64 "][submissionID %d]",
                 context.pid, context.contextID, surface.surfaceID, item.submissionID);
        Queue(std::move(item));
        ++m_surfaces;

        for (const Stage& stage : std::span(surface.stages, surface.stageCount))
        {
            if (!IsInternal(stage))
                QueueStage(context, surface, stage);
        }
    }

    void QueueStage(const Context& context, const Surface& surface, const Stage& stage)
    {
        // A faulty stage is dropped alone; its surface, already queued, and the other stages stay.
        if (const char* fault = FaultOf(stage, surface))
        {
            LogDebug(kLogTag, "Skipping %s", fault);
            return;
        }
        WorkItem item = StageItem(context, stage);
        SetHandles(item, context, surface);
        Queue(std::move(item));
        ++m_stages;
    }

    // Null when the surface's times are sound.
    const char* FaultOf(const Surface& surface, const Surface* previous) const
    {
        // Both times are microseconds of the time of day. A surface that starts exactly at the
        // set-up is rejected too.
        if (surface.start <= m_startOfTrace)
            return "malformed surface (starts before trace)";
        if (surface.end <= surface.start)
            return "degenerate surface";
        // The larger of the two times counts because the previous surface may itself be
        // degenerate. After one from 500 to 700, a start at 700 is rejected and 701 passes; after
        // one from 500 to 400, the start has to be above 500.
        if (previous != nullptr && surface.start <= std::max(previous->start, previous->end))
            return "out of sequence surface";
        return nullptr;
    }

    const char* FaultOf(const Stage& stage, const Surface& surface) const
    {
        if (stage.start <= m_startOfTrace)
            return "malformed stage (starts before trace)";
        if (stage.end <= stage.start)
            return "degenerate stage";
        // A stage may start together with its surface. Its end is not compared with the surface's.
        if (stage.start < surface.start)
            return "stage that starts before a surface";
        return nullptr;
    }

    const StopNumber m_lastStop;
    // Read once, so that all results of a poll are measured against the same start even if a
    // session is set up or destroyed meanwhile.
    const int64_t m_startOfTrace = StartOfEarliestSession();
    size_t m_surfaces = 0;
    size_t m_stages = 0;
};

}  // namespace

// Only queues. The trace thread sleeps on until AnnounceWork is called, so a caller has to do that
// once its items are in.
void RenderStages::QueueResults(const ZyvProfiler::RenderingStagesData& data, StopNumber lastStop)
{
    Conversion conversion(lastStop);
    for (const Context& context : data.contexts)
        conversion.QueueContext(context, data.contexts.size());
    conversion.LogTotals(data.contexts.size());
}

// Results handed over here are tied to no stop, so they are meant for every session.
void GpuRenderingStagesDataSource::ProcessPollResults(ZyvProfiler::RenderingStagesData& data)
{
    QueueResults(data, kNoStop);
}
