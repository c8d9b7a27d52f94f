#include "shim/runtime/capture/CaptureFallback.h"

#include "shim/runtime/capture/DrawSurface.h"
#include "shim/runtime/capture/Screenshot.h"
#include "shim/runtime/driver/GLStateGuards.h"
#include "shim/runtime/frames/FrameStatistics.h"
#include "shim/runtime/utils/WallClock.h"

namespace ZyvShim
{

namespace
{

// After this long, the call that most looks like a frame end is taken for one.
uint64_t PatienceUs(const ProfilerShimState& state)
{
    return (uint64_t{state.frameTimeGateMs} + state.autoDelimiterPeriodMs) * kUsPerMs;
}

// After this long, neither a picture nor another context is waited for.
uint64_t LongPatienceUs(const ProfilerShimState& state)
{
    return PatienceUs(state) + state.autoDelimiterPeriodMs * kUsPerMs;
}

bool LooksLikeFrameEnd(const ProfilerContextState& context, ZyvStream::FrameKind kind)
{
    const uint32_t choice = ChooseAutoDelimiter(context);
    return choice == 0 || (choice & kind) != 0;
}

bool HasPicture()
{
    const UnnoticedGLCalls unnoticed;
    return DescribeDrawSurface().HasArea();
}

}  // namespace

bool RunCaptureFallback(ProfilerShimState& state, ProfilerThreadState& thread, ProfilerContextState& context,
                        ZyvStream::FrameKind kind)
{
    const uint64_t now = WallClockUs();
    context.lastCapturedCallTime = now;
    const uint64_t elapsed = now - state.lastFrameEndTime;
    if (!state.captureAutoDelimiter || state.autoDelimiterPeriodMs == 0 || elapsed <= PatienceUs(state) ||
        !LooksLikeFrameEnd(context, kind))
        return false;
    if (state.captureContext != &context)
        return true;
    if (elapsed < LongPatienceUs(state) && !HasPicture())
        return false;

    // A last frame that ends, or has ended, in the ordinary way has its screenshot already.
    if (context.capturing && !IsFrameEnd(state, thread, kind))
        CaptureScreenshot(state);
    return true;
}

bool HasFallenSilent(const ProfilerShimState& state, const ProfilerContextState& context)
{
    return WallClockUs() - context.lastCapturedCallTime >= LongPatienceUs(state);
}

}  // namespace ZyvShim
