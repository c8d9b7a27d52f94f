#include "shim/runtime/capture/Snapshot.h"

#include "protocol/Endpoints.h"
#include "shim/runtime/capture/CaptureFallback.h"
#include "shim/runtime/capture/FileHandOver.h"
#include "shim/runtime/capture/SnapshotTransfer.h"
#include "shim/runtime/capture/StreamRecords.h"
#include "shim/runtime/frames/FrameStatistics.h"
#include "shim/runtime/frames/MonitorLists.h"
#include "shim/runtime/state/Hooks.h"
#include "shim/runtime/utils/WallClock.h"

#include <ZyvProfiler/OsUtils.h>

namespace ZyvShim
{

using namespace ZyvStream;

namespace
{

void Disarm(ProfilerContextState& context)
{
    context.captureArmed = false;
    context.captureArmTime = 0;
}

void MakeAllContextsIdle(ProfilerShimState& state)
{
    for (const ContextReference& context : state.contexts)
    {
        Disarm(*context);
        context->capturing = false;
        context->capturedFrames = 0;
        context->captureEndPending = false;
    }
}

// ---- The start ----

// Null when the snapshot is refused.
std::unique_ptr<SnapshotFileRecord> StartDriverCapture(const ProfilerShimState& state)
{
    if (!state.snapshotSwitch)
        return nullptr;
    std::unique_ptr<SnapshotFileRecord> record(new (std::nothrow) SnapshotFileRecord);
    if (!record || record->Stream() == nullptr ||
        CallDriver<Entry::kDrvStartCapture>(record->Stream(), 1U, 0U, 1U, 0U, 0U, 0U) != ZyvDriver::kCaptureStarted)
        return nullptr;
    return record;
}

void FreezeDelimiters(ProfilerShimState& state)
{
    state.captureDelimiterMask = state.frameDelimiterMask.Get();
    state.captureAutoDelimiter = state.autoDelimiter.Get();
    for (const ContextReference& context : state.contexts)
        context->captureAutoDelimiterMask = context->autoDelimiterMask.Get();
}

// So that the fallback judges by what the application does from here on.
void RestartDelimiterCounts(ProfilerShimState& state)
{
    for (const ContextReference& context : state.contexts)
    {
        context->activity.frameKindCounts = {};
        context->activityCounted = false;
    }
}

bool StartSnapshot(ProfilerShimState& state, ProfilerThreadState& thread, ProfilerContextState& context)
{
    DestroyPeriodicMonitor(state, thread);
    state.drawIndex = 0;
    context.captureRecord = StartDriverCapture(state);
    if (!context.captureRecord)
    {
        SendToken(kTokenSnapshotRefused, context.id);
        MakeAllContextsIdle(state);
        return false;
    }

    FreezeDelimiters(state);
    state.captureOn = true;
    InstallHooks(state, Tables::Fill);
    SendToken(kTokenSnapshotStarted, context.id);
    state.lastFrameEndTime = WallClockUs();
    RestartDelimiterCounts(state);
    return true;
}

void JoinCapture(ProfilerContextState& context)
{
    context.captureArmed = false;
    context.capturing = true;
    context.capturedFrames = 0;
    context.lastCapturedCallTime = WallClockUs();
    WriteContextRecord(context);
}

bool StartOrJoinCapture(ProfilerShimState& state, ProfilerThreadState& thread, ProfilerContextState& context)
{
    if (PerfMonitor* const monitor = GetRenderCallMonitor(state, thread, IfMissing::Create))
        ApplyCounterAdds(*monitor);

    if (!state.captureOn && state.captureContext == &context && !StartSnapshot(state, thread, context))
        return false;
    if (state.captureOn)
        JoinCapture(context);
    return true;
}

// ---- The end ----

// A monitor that outlived its snapshot would bring counters that the host has withdrawn into the next one.
void ReleaseRenderCallMonitor(ProfilerShimState& state, ProfilerThreadState& thread,
                              const ProfilerContextState& context)
{
    if (!context.perDrawSampling)
        DestroyRenderCallMonitor(state, thread);
    else if (PerfMonitor* const monitor = GetRenderCallMonitor(state, thread, IfMissing::GiveNull))
        monitor->destroyAfterDraw = true;
}

void LeaveCapture(ProfilerShimState& state, ProfilerThreadState& thread, ProfilerContextState& context)
{
    context.capturing = false;
    context.captureArmed = false;

    // This thread's next frame does not belong in the file, should other contexts keep the capture going.
    // The driver takes its calls up again once the capture is over.
    CallDriver<Entry::kDrvSetSuspendStateA>(0U);
    CallDriver<Entry::kDrvSetSuspendStateB>(0U);
    ReleaseRenderCallMonitor(state, thread, context);
}

bool IsAnyContextAwaited(const ProfilerShimState& state, bool forced)
{
    return std::ranges::any_of(state.contexts, [&](const ContextReference& context) {
        return context->capturing && !(forced && HasFallenSilent(state, *context));
    });
}

// The file stays with the context that started the capture.
void StopDriverCapture(ProfilerShimState& state)
{
    CallDriver<Entry::kDrvStopCapture>();
    state.captureOn = false;
    state.renderTargetTracking = {};
    std::erase_if(state.counterRequests, [](const CounterRequest& request) { return request.removalDeferred; });
    MakeAllContextsIdle(state);
    InstallHooks(state, Tables::Fill);
}

bool KeepsFile(const ProfilerContextState& starter)
{
    return starter.captureFrames == kKeepSnapshotFile;
}

// A kept file waits on the device for a host, should this one have gone. False when the file could not be
// written, or named, or its transfer begun, and is gone.
bool DeliverFile(ProfilerContextState& starter)
{
    std::unique_ptr<SnapshotFileRecord> record = std::move(starter.captureRecord);
    if (KeepsFile(starter))
        return HandOver<SnapshotFile>(*record, kSnapshotSuffix, kTokenDCAPFile, starter.id, Unannounced::Kept);
    if (!record->IsComplete())
    {
        WyxOsUtils::LogSystem("Could not write the snapshot");
        return false;
    }
    return StartSnapshotTransfer(std::move(record));
}

void FinishSnapshot(ProfilerShimState& state, const ProfilerContextState& ending)
{
    WriteRenderTargetRecords(state.renderTargetTracking, ending.id);
    StopDriverCapture(state);
    for (const ContextReference& context : state.contexts)
    {
        // Refused after all, as one that finds no file at its start is, so that the host waits for nothing.
        if (context->captureRecord && !DeliverFile(*context))
            SendToken(kTokenSnapshotRefused, context->id);
    }
}

void EndLastFrame(ProfilerShimState& state, ProfilerThreadState& thread, ProfilerContextState& context, bool forced)
{
    if (forced || context.capturing)
        LeaveCapture(state, thread, context);
    if (!forced && !LeadsCapture(state, context))
        return;

    // It is too late for those that have not joined.
    for (const ContextReference& other : state.contexts)
        Disarm(*other);
    if (!IsAnyContextAwaited(state, forced))
        FinishSnapshot(state, context);
}

}  // namespace

bool AdvanceSnapshot(ProfilerShimState& state, ProfilerThreadState& thread, ProfilerContextState& context,
                     FrameKind kind, bool forced)
{
    // Asked before this frame is counted, so that the screenshot got the same answer.
    const bool lastFrame = state.captureOn && (forced || IsFrameEnd(state, thread, kind));
    if (context.capturing)
        ++context.capturedFrames;
    if (lastFrame)
        EndLastFrame(state, thread, context, forced);

    // A forced frame end has disarmed the context, so only its own delimiter gets any further.
    return !context.captureArmed || StartOrJoinCapture(state, thread, context);
}

void EndCapture(ProfilerShimState& state)
{
    if (!state.captureOn)
        return;
    StopDriverCapture(state);
    for (const ContextReference& context : state.contexts)
        context->captureRecord.reset();
}

void RequestCaptureEnd(ProfilerShimState& state)
{
    for (const ContextReference& context : state.contexts)
    {
        if (state.captureOn && LeadsCapture(state, *context))
            context->captureEndPending = true;
    }
}

// A kept capture goes on to its last frame. A streamed one would have nobody to go to.
void AbandonCapture(ProfilerShimState& state)
{
    const auto keeps = [](const ContextReference& context) { return context->captureRecord && KeepsFile(*context); };
    if (std::ranges::any_of(state.contexts, keeps))
        return;
    for (const ContextReference& context : state.contexts)
        context->captureEndPending = state.captureOn;
}

void EndCaptureIfAsked(ProfilerShimState& state, ProfilerThreadState& thread, const ProfilerContextState& context)
{
    if (!context.captureEndPending)
        return;
    EndCapture(state);
    ReleaseRenderCallMonitor(state, thread, context);
}

}  // namespace ZyvShim
