/*
 * Ends a frame under the shim lock: times it, processes pending override data, advances the
 * snapshot and, if that allows it, makes the requested state the applied one. The order matters,
 * because ProcessOverrideData works from the difference between applied and requested state, which
 * ApplyRequests removes.
 */
#include "shim/runtime/sequencing/FrameEnd.h"

#include "shim/runtime/capture/CaptureFallback.h"
#include "shim/runtime/capture/Snapshot.h"
#include "shim/runtime/frames/CounterSampling.h"
#include "shim/runtime/overrides/CompileChecks.h"
#include "shim/runtime/overrides/DriverOptions.h"
#include "shim/runtime/overrides/PendingProgramOverrides.h"
#include "shim/runtime/overrides/ProgramBinding.h"
#include "shim/runtime/overrides/RenderOverrides.h"
#include "shim/runtime/state/ShimLock.h"
#include "shim/runtime/transport/TokenSender.h"

#include <ZyvProfiler/OsUtils.h>

#include <utility>

namespace ZyvShim
{

using namespace ZyvStream;

namespace
{

void MirrorControlBit3(const ProfilerShimState& state)
{
    // The driver is called only when the bit changes, with 1 for set and 0 for clear.
    if (state.appliedControl.Differs(state.requestedControl, {Control::DriverBit3}))
        CallDriver<Entry::kDrvControlBit3>(uint32_t{state.requestedControl.Test(Control::DriverBit3)});
}

void ProcessOverrideData(ProfilerShimState& state, ProfilerThreadState& thread, ProfilerContextState& context)
{
    ApplyPendingProgramOverrides(state, thread, context);
    MirrorControlBit3(state);
    AnswerCompileChecks(state);
    UpdateOverrideOptions(context.appliedOverrides, context.requestedOverrides);
    state.overrideDataPending = false;
}

void ApplyRequests(ProfilerShimState& state, ProfilerContextState& context)
{
    // A request may have come since the caller looked, and it must not take effect without its wrappers.
    RefreshHooks(state);

    // Has to precede the copy, after which the context no longer tells the old overrides from the
    // new.
    PrepareRenderOverrides(context);
    context.appliedOverrides = context.requestedOverrides;
    // Until now these still ended frames through CallsForFrameEnd; from here the current mask
    // alone counts.
    context.lapsedDelimiters = 0;
    if (std::exchange(state.resetNoticePending, false))
        SendToken(kTokenSessionReset, VexoOsUtils::GetProcessID());
    state.appliedControl = state.requestedControl;
}

}  // namespace

void RunFrameEnd(ProfilerShimState& state, ProfilerThreadState& thread, ProfilerContextState& context, FrameKind kind)
{
    const ShimLock lock;
    EndCaptureIfAsked(state, thread, context);
    const bool forced = state.captureOn && RunCaptureFallback(state, thread, context, kind);
    // During a capture every draw gets this far, whether or not it is a delimiter. Those that
    // neither the fallback nor the mask turns into a frame end leave here.
    if (!forced && !CallsForFrameEnd(state, context, kind))
        return;

    TimeFrame(state, thread, context);
    // A draw can end a frame but does not add to the frame count.
    if (kind != kFrameKindDraw)
        ++context.activity.frameCount;

    if (state.overrideDataPending)
        ProcessOverrideData(state, thread, context);
    FollowProgramOverrides(state, thread, context);
    if (AdvanceSnapshot(state, thread, context, kind, forced))
        ApplyRequests(state, context);
}

}  // namespace ZyvShim
