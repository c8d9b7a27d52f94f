// From work items to trace packets.
#include "host/renderstages/Common.h"
#include "host/renderstages/TraceClock.h"

#include <ZyvProfiler/ZyvProfilerAPI.h>

#include <cinttypes>
#include <span>

using namespace CoreUtils;
using namespace RenderStages;
using perfetto::protos::pbzero::GpuRenderStageEvent;
using perfetto::protos::pbzero::VulkanApiEvent;

namespace
{

// Position of the one queue that WriteSpecifications describes; the render stage events all refer
// to it.
constexpr int32_t kOnlyHardwareQueue = 0;

// Null for a type without a text here; Describe then leaves the description unset.
const char* DescriptionOf(zyvpSurfaceStageType type)
{
    switch (type)
    {
    case kZyvpStageBinning: return "Perform Visibility pass and determine target bins";
    case kZyvpStageGmemLoadColor: return "Loads from system memory to GMEM of color attachment tiles";
    case kZyvpStageRender: return "Rendering to GMEM";
    case kZyvpStageGmemStoreColor: return "Stores to system memory from GMEM of color attachment tiles";
    case kZyvpStageBlit: return "Performing a Blit operation";
    case kZyvpStagePreempt: return "Switching to another stream of work";
    case kZyvpStageGmemLoadDepthStencil:
        return "Loads from system memory to GMEM of depth (or) stencil attachment tiles";
    case kZyvpStageGmemStoreDepthStencil:
        return "Stores to system memory from GMEM of depth (or) stencil attachment tiles";
    case kZyvpStageAsyncCompute: return "Performing a compute load";
    case kZyvpStageQueue: return "Arbitrary start/stop within a queue stage";
    case kZyvpStageRenderClear: return "Clearing GMEM";
    case kZyvpStageWorkload: return "Vulkan subpass is executing";
    case kZyvpStageDispatch: return "Vulkan dispatch pass stage";
    case kZyvpStageGmemLoadInput: return "GMEM Input attachment Load stage";
    default: return nullptr;
    }
}

void Describe(GpuRenderStageEvent::Specifications::Description& entry, const char* name, const char* description)
{
    entry.set_name(name);
    if (description != nullptr)
        entry.set_description(description);
}

// Events refer to queues and stages by their positions in this packet, so no stage type may be left out.
void WriteSpecifications(DataSource::TraceContext& ctx)
{
    // The packet is finished when this handle goes out of scope at the end of the function, and so
    // before OnTrace flushes and TracePacket opens a packet of its own.
    auto packet = ctx.NewTracePacket();
    packet->set_timestamp(0);
    auto* specifications = packet->set_gpu_render_stage_event()->set_specifications();
    Describe(*specifications->add_hw_queue(), "GPU Queue 0", "Default Velmar Hardware Queue");
    Describe(*specifications->add_stage(), "Surface", nullptr);
    // The surface entry stands at position 0 and the loop goes on with the next id, so the id
    // kSurfaceStageID + 3 lands at position 3. The submission id ends the range because
    // submissions are written as Vulkan events and need no entry.
    for (int32_t id = WorkItem::kSurfaceStageID + 1; id < WorkItem::kQueueSubmissionStageID; ++id)
    {
        const auto type = static_cast<zyvpSurfaceStageType>(id);
        Describe(*specifications->add_stage(), ZyvProfiler::ZyvProfilerAPI::GetSurfaceStageTypeName(type),
                 DescriptionOf(type));
    }
}

void WriteRenderStage(GpuRenderStageEvent& event, const WorkItem& item)
{
    for (const auto& [name, value] : item.extraData)
    {
        // Each attribute is filled in before anything else is written to the event, since a nested
        // message is closed once its parent is written to again.
        auto* attribute = event.add_extra_data();
        attribute->set_name(name);
        attribute->set_value(value);
    }
    if (item.hasContextSpec)
    {
        auto* owner = event.set_specifications()->set_context_spec();
        owner->set_context(item.contextID);
        owner->set_pid(static_cast<int32_t>(item.pid));
    }
    event.set_event_id(0);
    event.set_duration(item.durationNanoseconds);
    event.set_hw_queue_id(kOnlyHardwareQueue);
    event.set_stage_id(item.stageID);
    event.set_context(item.contextID);
    event.set_render_target_handle(item.renderTargetHandle);
    event.set_command_buffer_handle(item.commandBufferHandle);
    event.set_render_pass_handle(item.renderPassHandle);
    event.set_submission_id(item.submissionID);
}

void WriteQueueSubmission(VulkanApiEvent::VkQueueSubmit& submit, const WorkItem& item)
{
    LogDebug(kLogTag, "Dequeuing work for submissionID = %d :: %d", item.submissionID, item.stageID);
    submit.set_duration_ns(item.durationNanoseconds);
    submit.set_pid(item.pid);
    submit.set_tid(item.tid);
    submit.set_vk_queue(item.queueHandle);
    // The item owns the handles; a count of zero gives an empty span and adds none.
    for (const uint64_t handle : std::span(item.commandBuffers.get(), item.commandBufferCount))
    {
        LogDebug(kLogTag, "VkSubmitQueue API [submissionID %d][cmdBufPtr 0x%" PRIx64 "]", item.submissionID, handle);
        submit.add_vk_command_buffers(handle);
    }
    submit.set_submission_id(item.submissionID);
}

}  // namespace

// Results are converted once for all sessions, so a session that was set up later receives some from before. It
// leaves out such surfaces with their stages, which follow them, as the conversion does for the earliest session.
// It leaves out the final results of a trace that ended without its stop, too: all of them, so its surfaces and
// stages carry on from those of the trace that started again for it.
bool GpuRenderingStagesDataSource::LeavesOut(const GpuRenderingStagesTracePacket& item)
{
    // Final results numbered 5 reach a session whose pending stop is 4, but not one whose stop is
    // 6 or one that is still running. The return comes before the two surface flags change, so the
    // items left out here do not disturb them.
    if (item.lastStopNumber != 0 && !(m_stopPending && m_stopNumber <= item.lastStopNumber))
        return true;
    const bool early = item.timestampMicroseconds <= m_startOfTraceTODMicroseconds;
    if (item.stageID == WorkItem::kSurfaceStageID)
    {
        m_followingSurface = true;
        // Stores the verdict for the stages that follow. With a start at 1000, a surface at 990
        // takes its stage at 1005 with it, while a surface at 1010 is kept and loses only stages
        // at 1000 or before.
        return m_surfaceLeftOut = early;
    }
    // A submission ends the run of stages and is not judged by its time; nor are stages after it,
    // until another surface arrives.
    if (item.stageID >= WorkItem::kQueueSubmissionStageID)
        m_followingSurface = false;
    return m_followingSurface && (m_surfaceLeftOut || early);
}

void GpuRenderingStagesDataSource::OnTrace(TraceContext& ctx, GpuRenderingStagesTracePacket& item)
{
    // Must be asked once for each item and in their order, since the answer for a stage depends on
    // the surface before it.
    if (LeavesOut(item))
        return;
    if (m_specificationsPending)
    {
        LogDebug(kLogTag, "First Tracing lambda called, session: %p", static_cast<void*>(this));
        // Has to precede the first event, which refers to positions in the specifications.
        WriteSpecifications(ctx);
        ctx.Flush();
        // With release order, a thread that reads false with acquire order also sees the writes
        // made before this store.
        m_specificationsPending.store(false, std::memory_order_release);
    }
    TracePacket(ctx, item);
}

void GpuRenderingStagesDataSource::TracePacket(TraceContext& ctx, GpuRenderingStagesTracePacket& item)
{
    auto packet = ctx.NewTracePacket();
    // Work items hold their timestamps in microseconds but their durations in nanoseconds, so only
    // the timestamp is converted.
    packet->set_timestamp(ToBootNanoseconds(item.timestampMicroseconds));
    if (item.stageID < WorkItem::kQueueSubmissionStageID)
        WriteRenderStage(*packet->set_gpu_render_stage_event(), item);
    else
        WriteQueueSubmission(*packet->set_vulkan_api_event()->set_vk_queue_submit(), item);
}
