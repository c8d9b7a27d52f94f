/*
 * Measures frame rates and counters over windows of time and sends them to the host.
 * SampleCountersIfDue first closes the window that has run out and sends its results, then opens
 * the next. TimeFrame counts the frames that the next reading turns into a rate. Both work on the
 * periodic monitor, and the host's changes wait as pending flags in the context until one of them
 * takes them up.
 */
#include "shim/runtime/frames/CounterSampling.h"

#include "shim/runtime/driver/SuspendedDriverStates.h"
#include "shim/runtime/frames/MonitorLists.h"
#include "shim/runtime/state/ShimLock.h"
#include "shim/runtime/transport/TokenSender.h"
#include "shim/runtime/utils/WallClock.h"

#include <utility>

namespace ZyvShim
{

using namespace ZyvStream;

namespace
{

// True once in each sample period.
bool TakeSampleTurn(const ProfilerShimState& state, ProfilerContextState* context, FrameKind kind)
{
    // Call times are in microseconds and the period in milliseconds. With a period of 100, a turn
    // comes no sooner than 100 ms after the last one.
    if (context == nullptr || !MatchesDelimiter(DelimiterMask(state, context), kind) ||
        context->delimiterCallTime - context->lastSampleTime < state.samplePeriodMs * kUsPerMs)
        return false;
    context->lastSampleTime = context->delimiterCallTime;
    return true;
}

// Sends the average since the last report: 30 frames over half a second give 60. With no frame
// counted the period stays open.
void SendFrameRate(PerfMonitor& monitor)
{
    if (monitor.frameTiming != kFrameTimingOn || monitor.frames == 0)
        return;
    const auto seconds = static_cast<double>(monitor.lastFrameTime - monitor.framePeriodStart) / kUsPerSecond;
    const FrameRate rate = {.framesPerSecond = seconds > 0 ? static_cast<float>(monitor.frames / seconds) : 0,
                            .context = monitor.context};
    SendToken(kTokenFrameTime, 0, BytesOf(rate));
    monitor.frames = 0;
    // The next period starts at the last counted frame, not now, so the time since then is not
    // lost.
    monitor.framePeriodStart = monitor.lastFrameTime;
}

void SendFinishedWindow(const ProfilerShimState& state, PerfMonitor& monitor)
{
    // A window that is still running is left alone until its period is over. An inactive monitor
    // goes on, so that its pending results and counter changes are still dealt with.
    if (monitor.active && WallClockUs() - monitor.windowStart < monitor.periodMs * kUsPerMs)
        return;
    EndMonitorSample(monitor);

    // Read before the counters change: changing them discards the driver's results.
    if (monitor.resultsPending)
    {
        for (const CounterToken& token : ReadMonitorResults(monitor, state.drawIndex))
            SendTokenToHost(token.header, token.payload, {});
    }
    ApplyCounterChanges(monitor);
}

void ReadWindow(const ProfilerShimState& state, PerfMonitor& monitor)
{
    const SuspendedDriverStates suspended;
    SendFrameRate(monitor);
    if (monitor.samplingEnabled)
        SendFinishedWindow(state, monitor);
}

void BeginWindow(const ProfilerShimState& state, ProfilerContextState& context, PerfMonitor& monitor)
{
    // Exchanging the flag for false applies each change of the host's once.
    if (std::exchange(context.samplePeriodPending, false))
        monitor.periodMs = state.metricsPeriod;
    if (std::exchange(context.samplingSwitchPending, false))
        monitor.samplingEnabled = state.metricsSampling;

    // An active window with no results pending is still running and must not be started again.
    if (monitor.samplingEnabled && (monitor.resultsPending || !monitor.active))
    {
        ApplyCounterChanges(monitor);
        BeginMonitorSample(monitor);
    }
}

}  // namespace

void SampleCountersIfDue(ProfilerShimState& state, ProfilerThreadState& thread, FrameKind kind, Sampling sampling)
{
    ProfilerContextState* const context = FindCurrentContextState(state, thread);
    // A make-current goes on even when no turn is due or there is no context. The turn is tried
    // first, so a make-current can use it up as well.
    if (!TakeSampleTurn(state, context, kind) && kind != kFrameKindMakeCurrent)
        return;

    const ShimLock lock;
    const bool read = sampling != Sampling::Begin;
    // Only a call that reads may create the monitor. A Begin that finds none ends here.
    PerfMonitor* const monitor = GetPeriodicMonitor(state, thread, read ? IfMissing::Create : IfMissing::GiveNull);
    if (monitor == nullptr)
        return;
    if (read)
        ReadWindow(state, *monitor);
    if (sampling != Sampling::Read && context != nullptr)
        BeginWindow(state, *context, *monitor);
}

void TimeFrame(ProfilerShimState& state, ProfilerThreadState& thread, ProfilerContextState& context)
{
    PerfMonitor* const monitor = GetPeriodicMonitor(state, thread, IfMissing::Create);
    if (monitor == nullptr)
        return;

    // A change from the host restarts the count. A last frame time of 0 marks that no frame has
    // ended yet, so the next frame end only sets the time and the one after it is the first to
    // count.
    if (std::exchange(context.framePeriodPending, false))
    {
        monitor->frameTiming = state.hostFrameTimeValue;
        monitor->frames = 0;
        monitor->lastFrameTime = 0;
        monitor->framePeriodStart = WallClockUs();
    }
    else if (monitor->frameTiming != 0)
    {
        // The first frame end has nothing to be measured from.
        if (monitor->lastFrameTime != 0)
            ++monitor->frames;
        monitor->lastFrameTime = WallClockUs();
    }
}

}  // namespace ZyvShim
