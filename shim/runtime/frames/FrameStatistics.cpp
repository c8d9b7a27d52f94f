#include "shim/runtime/frames/FrameStatistics.h"

#include "shim/runtime/state/ShimLock.h"
#include "shim/runtime/transport/TokenSender.h"
#include "shim/runtime/utils/WallClock.h"

namespace ZyvShim
{

using namespace ZyvStream;

namespace
{

constexpr uint64_t kReportPeriodUs = kUsPerSecond;

// A kind must be seen this often to count as recurring.
constexpr uint32_t kLeastCalls = 2;

// A rarer kind takes the place of an earlier one only when it is rarer by this factor.
constexpr double kClearMargin = 1.1;

// How long a snapshot runs at least when draws end its frames and the host has set no time.
constexpr uint64_t kDefaultFrameTimeGateUs = 50 * kUsPerMs;

bool IsReportDue(const ProfilerContextState& context, uint64_t time)
{
    return time - context.lastReportTime > kReportPeriodUs;
}

void SendActivity(const ProfilerContextState& context, uint64_t time, uint32_t chosenDelimiter)
{
    const ContextActivity record = {.drawCount = context.activity.drawCount,
                                    .windowSwaps = context.activity.windowSwaps,
                                    .offscreenSwaps = context.activity.offscreenSwaps,
                                    .time = time,
                                    .frameCount = context.activity.frameCount,
                                    .handle = context.handle,
                                    .delimiterMask = chosenDelimiter};
    SendToken(kTokenContextActivity, context.id, BytesOf(record));
}

void BeginReportPeriod(ProfilerContextState& context, uint64_t time)
{
    context.previousActivity = context.activity;
    context.activity = {};
    context.lastReportTime = time;
    context.activityCounted = false;
}

bool IsLastCapturedFrame(const ProfilerShimState& state)
{
    return state.captureContext == nullptr || state.captureFrameCount == 0 ||
           state.captureContext->capturedFrames >= state.captureFrameCount - 1;
}

bool HasPassedTimeGate(const ProfilerShimState& state, const ProfilerContextState* context, uint32_t mask)
{
    if (state.frameTimeGateMs == 0 && (mask & kFrameKindDraw) == 0)
        return true;
    const uint64_t now = context != nullptr ? context->delimiterCallTime.Get() : WallClockUs();
    const uint64_t gate = state.frameTimeGateMs != 0 ? state.frameTimeGateMs * kUsPerMs : kDefaultFrameTimeGateUs;

    // The call that started the snapshot, and draws that read no clock, are timed before its start.
    return now >= state.lastFrameEndTime + gate;
}

}  // namespace

uint32_t ChooseAutoDelimiter(const ProfilerContextState& context)
{
    // A kind that was counted for only a part of the time would look rarer than it is.
    const uint32_t comparable =
        context.activity.steadilyCountedKinds & context.previousActivity.steadilyCountedKinds & ~kFrameKindMakeCurrent;
    uint32_t choice = 0;
    uint32_t callsOfChoice = 0;
    for (size_t bit = 0; bit < kFrameKindCount; ++bit)
    {
        const uint32_t kind = 1U << bit;
        const uint32_t calls = context.activity.frameKindCounts[bit] + context.previousActivity.frameKindCounts[bit];
        if ((kind & comparable) == 0 || calls < kLeastCalls)
            continue;

        // An application that marks its frames knows best. Otherwise the rarest recurring call wins.
        if (kind == kFrameKindEventMarker || kind == kFrameKindDebugMessage)
            return kind;
        if (choice == 0 || static_cast<uint64_t>(calls * kClearMargin) < callsOfChoice)
        {
            choice = kind;
            callsOfChoice = calls;
        }
    }
    return choice;
}

void ReportContextActivity(const ProfilerShimState& state, ProfilerThreadState* thread, ProfilerContextState& context,
                           Report report)
{
    const uint64_t time = CallTime(thread);
    if (report == Report::WhenDue && (state.captureOn || !IsReportDue(context, time)))
        return;

    const ShimLock lock;
    const uint32_t choice = ChooseAutoDelimiter(context);
    if (choice != 0)
        context.autoDelimiterMask = choice;
    SendActivity(context, time, choice);
    if (report == Report::WhenDue)
        BeginReportPeriod(context, time);
}

void BeginDelimiterCall(const ProfilerShimState& state, ProfilerThreadState& thread, ProfilerContextState& context,
                        FrameKind kind)
{
    context.delimiterCallTime = CallTime(&thread);
    ReportContextActivity(state, &thread, context, Report::WhenDue);
    context.frameEndingKind = MatchesDelimiter(DelimiterMask(state, &context), kind) ? static_cast<uint32_t>(kind) : 0U;
}

bool IsFrameEnd(ProfilerShimState& state, ProfilerThreadState& thread, uint32_t kind)
{
    const ProfilerContextState* const context = FindCurrentContextState(state, thread);
    const uint32_t mask = DelimiterMask(state, context);
    if (!MatchesDelimiter(mask, kind))
        return false;
    if (!state.captureOn)
        return true;

    const ShimLock lock;
    return IsLastCapturedFrame(state) && HasPassedTimeGate(state, context, mask);
}

}  // namespace ZyvShim
