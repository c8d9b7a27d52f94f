/*
 * Brackets a draw during a capture: the first half takes the shim lock and begins a monitor
 * sample, the second ends the sample and writes its values. The lock that BeginCapturedDraw
 * returns has to be held until EndCapturedDraw is done; an empty one means that there is nothing
 * to end.
 */
#include "shim/runtime/sequencing/DrawHooks.h"

#include "shim/runtime/capture/Screenshot.h"
#include "shim/runtime/capture/Snapshot.h"
#include "shim/runtime/capture/StreamRecords.h"
#include "shim/runtime/frames/MonitorLists.h"
#include "shim/runtime/state/ShimLock.h"

namespace ZyvShim
{

namespace
{

void WriteCounterValues(ProfilerShimState& state, PerfMonitor& monitor)
{
    EndMonitorSample(monitor);
    // The index moves on only after a draw that gave results, so draws without any leave no gap in
    // the numbering.
    const std::span<const CounterToken> tokens = ReadMonitorResults(monitor, state.drawIndex);
    if (!tokens.empty())
        ++state.drawIndex;
    for (const CounterToken& token : tokens)
        WriteCounterRecord(token);
}

}  // namespace

DrawLock BeginCapturedDraw(ProfilerShimState& state, ProfilerThreadState& thread)
{
    DrawLock lock(ShimSync());
    ProfilerContextState* const context = FindCurrentContextState(state, thread);
    if (context == nullptr)
        return {};
    EndCaptureIfAsked(state, thread, *context);
    // The caller tested this before the lock was held, and a requested end has just been dealt
    // with, so it is tested again.
    if (!state.captureOn)
        return {};

    context->perDrawSampling = true;
    if (PerfMonitor* const monitor = GetRenderCallMonitor(state, thread, IfMissing::Create))
    {
        ApplyCounterAdds(*monitor);
        BeginMonitorSample(*monitor);
    }
    return lock;
}

void EndCapturedDraw(ProfilerShimState& state, ProfilerThreadState& thread, bool drawn)
{
    ProfilerContextState* const context = FindCurrentContextState(state, thread);
    if (context == nullptr)
        return;

    PerfMonitor* const monitor = GetRenderCallMonitor(state, thread, IfMissing::GiveNull);
    if (monitor != nullptr)
        WriteCounterValues(state, *monitor);
    if (drawn && state.captureOn && (context->capturing || context->captureArmed))
        TrackDraw(state.renderTargetTracking);
    context->perDrawSampling = false;
    // Destruction waits until here because the values have to be read from the monitor first.
    if (monitor != nullptr && monitor->destroyAfterDraw)
        DestroyRenderCallMonitor(state, thread);
    CaptureScreenshotIfDue(state, thread, ZyvStream::kFrameKindDraw);
}

}  // namespace ZyvShim
