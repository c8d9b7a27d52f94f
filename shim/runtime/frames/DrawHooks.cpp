/*
 * Brackets a draw of a snapshot with a sample of the render-call monitor. BeginCapturedDraw opens
 * the sample and returns the shim lock, which the caller must hold until EndCapturedDraw has read
 * the values and sent them as stream records. An empty lock means that nothing was begun.
 */
#include "shim/runtime/frames/DrawHooks.h"

#include "shim/runtime/ShimLock.h"
#include "shim/runtime/frames/MonitorLists.h"

namespace ZyvShim
{

namespace
{

void WriteCounterValues(ProfilerShimState& state, PerfMonitor& monitor)
{
    EndMonitorSample(monitor);
    const std::span<const CounterToken> tokens = ReadMonitorResults(monitor, state.drawIndex);
    // Advances only after a draw that gave values, so the indices sent have no gaps.
    if (!tokens.empty())
        ++state.drawIndex;
    for (const CounterToken& token : tokens)
        CallDriver<Entry::kDrvWriteStreamRecord>(ZyvDriver::kStreamRecordToken, 0U, &token, uint32_t{sizeof(token)});
}

}  // namespace

DrawLock BeginCapturedDraw(ProfilerShimState& state, ProfilerThreadState& thread)
{
    DrawLock lock(ShimSync());
    ProfilerContextState* const context = FindCurrentContextState(state, thread);
    if (context == nullptr || !state.captureOn)
        return {};

    context->perDrawSampling = true;
    if (PerfMonitor* const monitor = GetRenderCallMonitor(state, thread, IfMissing::Create))
    {
        ApplyCounterAdds(*monitor);
        BeginMonitorSample(*monitor);
    }
    return lock;
}

void EndCapturedDraw(ProfilerShimState& state, ProfilerThreadState& thread, bool /*drawn*/)
{
    ProfilerContextState* const context = FindCurrentContextState(state, thread);
    if (context == nullptr)
        return;

    // A monitor created here would have no open sample to read.
    PerfMonitor* const monitor = GetRenderCallMonitor(state, thread, IfMissing::GiveNull);
    if (monitor != nullptr)
        WriteCounterValues(state, *monitor);
    context->perDrawSampling = false;
}

}  // namespace ZyvShim
