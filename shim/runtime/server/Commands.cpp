/*
 * Carries out the host's tokens under the shim lock. DispatchCommand picks a handler by the
 * token's id; many handlers only store a setting or mark the contexts with pending flags, while
 * some answer the host at once. An id outside the switch is offered to DispatchOverrideCommand
 * and, if that declines it, may be logged. IsCommandFamily is a coarser test, on the family alone,
 * and does not promise that a token has a handler.
 */
#include "shim/runtime/server/Commands.h"

#include "shim/runtime/capture/ScopeApiState.h"
#include "shim/runtime/capture/ScopeCapture.h"
#include "shim/runtime/capture/Snapshot.h"
#include "shim/runtime/frames/MonitorLists.h"
#include "shim/runtime/server/Command.h"
#include "shim/runtime/server/Handshake.h"
#include "shim/runtime/server/OverrideCommands.h"
#include "shim/runtime/server/SessionReset.h"
#include "shim/runtime/state/ContextRecords.h"
#include "shim/runtime/state/ShimLock.h"
#include "shim/runtime/transport/TokenSender.h"
#include "shim/runtime/utils/WallClock.h"

#include <ZyvProfiler/OsUtils.h>

namespace ZyvShim
{

using namespace ZyvStream;

namespace
{

// Sends two tokens, the refusal first, both with the id of the selected context or 0 when none is
// selected.
void RefuseCapture(const ProfilerShimState& state)
{
    const uint32_t contextId = state.captureContext != nullptr ? state.captureContext->id : 0;
    SendToken(kTokenCaptureRefused, contextId);
    SendToken(kTokenNoCapture, contextId);
}

void StartCapture(ProfilerShimState& state, const StartCaptureCommand& command)
{
    // Without a target the command is refused before any context is touched.
    if (state.captureTarget == 0)
        return RefuseCapture(state);

    for (const ContextReference& context : state.contexts)
    {
        // Cleared even while a capture runs. A start that arrives then withdraws a pending end,
        // but does not arm the contexts again or reset their counts.
        context->captureEndPending = false;
        if (state.captureOn)
            continue;
        context->captureArmed = true;
        context->captureArmTime = WallClockUs();
        // The command states its own size. A shorter one is not taken to hold a frame count, and
        // gives 0.
        context->captureFrames = command.size >= sizeof(command) ? command.captureFrames : 0;
        context->capturedFrames = 0;
    }
}

void SwitchMetrics(ProfilerShimState& state, bool on)
{
    // The setting is shared, but each context has its own flag, raised even when the value stays
    // the same.
    state.metricsSampling = on;
    for (const ContextReference& context : state.contexts)
        context->samplingSwitchPending = true;
}

void StartMetrics(ProfilerShimState& state, const MetricsOnCommand& command)
{
    SwitchMetrics(state, true);
    state.metricsPeriod = command.periodMs;
    for (const ContextReference& context : state.contexts)
        context->samplePeriodPending = true;
    state.periodicSamplingRequested = true;
    state.rehookPending = true;
}

void SetFrameTiming(ProfilerShimState& state, uint32_t value)
{
    state.hostFrameTimeValue = value;
    for (const ContextReference& context : state.contexts)
        context->framePeriodPending = true;
}

void ChangeCounter(ProfilerShimState& state, const CounterCommand& command)
{
    // Checked before the conversion to CounterList, so a number for any other list is dropped
    // without a reply.
    if (command.list == kPeriodicCounters || command.list == kRenderCallCounters)
        RequestCounter(state, CounterList{command.list}, {command.group, command.counter, command.enable != 0});
}

void SetFrameDelimiters(ProfilerShimState& state, uint32_t mask)
{
    // A mask of 0 would leave no delimiter chosen, so it selects the default. Frame counts restart
    // in every context.
    state.frameDelimiterMask = mask != 0 ? mask : kDefaultFrameDelimiter;
    for (const ContextReference& context : state.contexts)
        context->activity.frameCount = 0;
}

void ChangeScopeMetric(const ScopeMetricCommand& command)
{
    const ScopeMetricEntry metric = {command.metricId, command.value};
    if (command.add != 0)
        AddScopeMetric(GetScopeApiState(), metric);
    else
        RemoveScopeMetric(GetScopeApiState(), metric);
}

void LogUnhandled(uint32_t id)
{
    // Known but ignored ids stay silent, and so do unknown ids outside the two families below.
    if (std::ranges::count(kIgnoredCommands, id) != 0)
        return;
    if (FamilyOf(id) == kFamilyCaptureControl)
        WyxOsUtils::LogSystem("Unhandled ZYVGC token: 0x%x", id);
    else if (FamilyOf(id) == kFamilyGL2)
        WyxOsUtils::LogSystem("Unhandled GL2 token: 0x%x", id);
}

}  // namespace

bool IsCommandFamily(uint32_t tokenId)
{
    switch (FamilyOf(tokenId))
    {
    case kFamilyCaptureControl:
    case kFamilyGLControl:
    case kFamilyGL2:
    case kFamilySnapshot:
    case kFamilyForeign08:
    case kFamilyForeign10:
    case kFamilyForeign20: return true;
    default: return false;
    }
}

void DispatchCommand(ProfilerShimState& state, const ZYVSTREAMHeader& header, Bytes payload)
{
    // Fields that a short payload does not hold read as 0: with 6 bytes, only the first word
    // counts. A kTokenSetFrameDelimiters without payload therefore has the value 0 and restores
    // the default mask.
    const Command command = {header, payload};
    // Held for the whole dispatch; the handlers above rely on it and take no lock themselves.
    const ShimLock lock;
    switch (header.id)
    {
    case kTokenIdentify: SendHandshake(state); break;
    case kTokenSessionReset: ResetProfilerSession(state); break;

    case kTokenSetFrameDelimiters: SetFrameDelimiters(state, command.Value()); break;
    // Only exactly 1 switches this on; 2 switches it off. The enable field of a counter command
    // differs, as any value but 0 counts there.
    case kTokenSetAutoDelimiter: state.autoDelimiter = command.Value() == 1; break;
    case kTokenSetAutoDelimiterPeriod: state.autoDelimiterPeriodMs = command.Value(); break;

    case kTokenMetricsOn: StartMetrics(state, command.As<MetricsOnCommand>()); break;
    case kTokenMetricsOff: SwitchMetrics(state, false); break;
    case kTokenCounterRequest: ChangeCounter(state, command.As<CounterCommand>()); break;
    case kTokenSetSamplePeriod: state.samplePeriodMs = command.Value(); break;
    case kTokenFrameTime: SetFrameTiming(state, command.Value()); break;

    case kTokenScopeMetric: ChangeScopeMetric(command.As<ScopeMetricCommand>()); break;
    case kTokenScopeStart: RequestScopeStart(state, command.Value(), TraceRequester::Host); break;
    case kTokenScopeStop: RequestScopeStop(state); break;

    case kTokenCaptureTarget: state.captureTarget = command.As<uint32_t>(); break;
    // The context id comes from the header's argument, unlike most commands, whose values are in
    // the payload.
    case kTokenSelectCaptureContext: state.captureContext = FindContextStateById(state, header.argument); break;
    // Clearing is a lookup of id 0, so the selection becomes whatever that lookup gives.
    case kTokenClearCaptureContext: state.captureContext = FindContextStateById(state, 0); break;
    case kTokenSnapshotContext: state.snapshotContextRequest = command.As<SnapshotContextCommand>(); break;
    case kTokenSetFrameCount: state.captureFrameCount = command.Value(); break;
    case kTokenSetTimeGate: state.frameTimeGateMs = command.Value(); break;
    case kTokenStartCapture: StartCapture(state, command.As<StartCaptureCommand>()); break;
    case kTokenEndCapture: RequestCaptureEnd(state); break;

    default:
        // Called with the lock still held, and its result decides whether the id counts as
        // unhandled.
        if (!DispatchOverrideCommand(state, command))
            LogUnhandled(header.id);
    }
}

}  // namespace ZyvShim
