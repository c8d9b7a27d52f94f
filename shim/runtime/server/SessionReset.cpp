#include "shim/runtime/server/SessionReset.h"

#include "shim/runtime/frames/FrameStatistics.h"
#include "shim/runtime/overrides/DriverOptions.h"
#include "shim/runtime/overrides/RenderOverrides.h"
#include "shim/runtime/state/ShimLock.h"

namespace ZyvShim
{

void ResetProfilerSession(ProfilerShimState& state)
{
    // A snapshot that goes on keeps the start and the delimiters that its frames are counted by.
    const ShimLock lock;
    state.resetNoticePending = true;
    state.requestedControl = {};
    state.overrideDataPending = false;

    for (const ContextReference& context : state.contexts)
    {
        if (state.hostOverride)
            context->lapsedDelimiters = context->lapsedDelimiters | DelimiterMask(state, context.get());
        context->lastReportTime = 0;
        context->requestedOverrides = kDefaultOverrides;
        WithdrawRenderOverrides(*context);
        context->captureArmed = false;
        context->captureArmTime = 0;
        ResetOverrideOptions(context->appliedOverrides);
    }
    state.frameDelimiterMask = kDefaultFrameDelimiter;
}

}  // namespace ZyvShim
