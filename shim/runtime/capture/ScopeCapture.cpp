/*
 * Runs the GPU scope trace by requests that later delimiter calls carry out. The request functions
 * only set flags in the shim state. UpdateScopeSession takes them once for the whole trace and
 * marks each context that has a scope, whose own session then changes when an update finds that
 * context current. CollectScopeData moves the buffers of a running session in between. A stop
 * passes through Stopping to Idle within the update that takes it.
 */
#include "shim/runtime/capture/ScopeCapture.h"

#include "shim/runtime/capture/ContextScopeSession.h"
#include "shim/runtime/capture/ScopeDelivery.h"
#include "shim/runtime/frames/FrameStatistics.h"
#include "shim/runtime/state/ShimLock.h"
#include "shim/runtime/transport/TokenSender.h"

#include <utility>

namespace ZyvShim
{

namespace
{

// The current context, when it takes part in a running trace.
ProfilerContextState* FindTracedContext(ProfilerShimState& state, ProfilerThreadState& thread)
{
    ProfilerContextState* const context = FindCurrentContextState(state, thread);
    const bool traced = context != nullptr && context->scope && GetScopeApiState().State() == TraceState::Running;
    return traced ? context : nullptr;
}

// The driver asks for another buffer, on any thread.
int32_t OnScopeDataReady()
{
    const ShimLock lock;
    if (ProfilerContextState* const context = FindTracedContext(GetProfilerShimState(), GetProfilerThreadState()))
        QueueScopeBuffer(*context->scope);
    return 0;
}

void SetDataReadyCallback(const ProfilerShimState& state, Prototype<Entry::kDrvScopeDataReady>* callback)
{
    if (state.getEntry != nullptr && state.setEntry != nullptr)
        state.setEntry(IdOf(Entry::kDrvScopeDataReady), reinterpret_cast<ProfilerProc>(callback));
}

void TakeTraceRequest(ProfilerShimState& state, ScopeApiState& api)
{
    if (!state.traceWanted)
    {
        SetDataReadyCallback(state, nullptr);
        api.SetState(TraceState::Stopping);
    }
    else
    {
        api.scopeMode = state.scopeMode;
        // A start that finds the trace running leaves the installed callback in place and changes
        // only the mode and the contexts' requests.
        if (api.State() != TraceState::Running)
            SetDataReadyCallback(state, OnScopeDataReady);
        api.SetState(TraceState::Running);
    }

    for (const ContextReference& context : state.contexts)
    {
        if (!context->scope)
            continue;
        // Only a mark: the session itself changes in TakeContextRequest, once UpdateScopeSession
        // finds this context current.
        context->scope->requestPending = true;
        context->scope->requested = state.traceWanted;
    }
}

void TakeContextRequest(const ProfilerShimState& state, ProfilerThreadState& thread, ProfilerContextState& context)
{
    if (context.scope->requested)
        StartContextScope(*context.scope, GetScopeApiState());
    else
        StopContextScope(*context.scope);

    if (state.traceWanted)
        ReportContextActivity(state, &thread, context, Report::Forced);
}

// By the delimiters that every other count of the context's frames takes, of which its choice is the one that it last
// reported: a choice made afresh at each call would part from the notices, and from a snapshot's frozen one.
void MarkFrameBoundary(const ProfilerContextState& context)
{
    const uint32_t kind = context.frameEndingKind;
    const std::vector<uint32_t>& queued = context.scope->queuedBuffers;
    // The mark goes on the last buffer in the queue. Without a reported delimiter kind or a queued
    // buffer there is nothing to mark.
    if (kind != 0 && !queued.empty())
        CallDriver<Entry::kDrvScopeMarkDelimiter>(queued.back(), kind | ZyvDriver::kScopeFrameMarker);
}

// Not when a start is to replace the session, nor when the host that started the trace has gone: the host that is
// connected would take the buffers for those of its own trace.
bool MaySendBuffers(const ProfilerShimState& state, const ContextScopeState& scope)
{
    // A start waits in two places: in the shim state until an update takes it, then in each
    // context until that context's own update. Testing both leaves no gap: after a restart taken
    // on context A, context B still holds back the buffers of its old session.
    const bool startPending =
        (state.traceChangePending && state.traceWanted) || (scope.requestPending && scope.requested);
    return scope.state == SessionState::Running && !startPending && !state.traceOrphaned;
}

}  // namespace

void RequestScopeStart(ProfilerShimState& state, uint32_t scopeMode, TraceRequester requester)
{
    state.scopeMode = scopeMode;
    state.traceChangePending = true;
    state.traceWanted = true;
    state.scopeRequested = true;
    state.rehookPending = true;
    state.hostAskedForTrace = requester == TraceRequester::Host;
    state.traceOrphaned = false;
    ShimSync().Post();
}

void RequestScopeStop(ProfilerShimState& state)
{
    state.traceChangePending = true;
    state.traceWanted = false;
    state.hostAskedForTrace = true;
    // Undoes the silence that EndTraceOfGoneHost may have set, so this stop is confirmed.
    // `traceOrphaned` stays as it is, which keeps the buffers back.
    state.silentStop = false;
}

void EndTraceOfGoneHost(ProfilerShimState& state)
{
    // A stop that the host requested but no update has taken yet counts too, so that its
    // confirmation is silenced. A trace that the test switch started goes on.
    if (!state.hostAskedForTrace || !(state.traceWanted || state.traceChangePending))
        return;
    RequestScopeStop(state);
    state.traceOrphaned = true;
    // Has to follow RequestScopeStop, which clears this flag; the other way round the stop would
    // be announced.
    state.silentStop = true;
}

void CollectScopeData(ProfilerShimState& state, ProfilerThreadState& thread)
{
    // Before a start is requested, a delimiter call costs no more than this test. RequestScopeStop
    // leaves the flag set, because UpdateScopeSession still has the stop to carry out.
    if (!state.scopeRequested)
        return;
    const ShimLock lock;
    ProfilerContextState* const context = FindTracedContext(state, thread);
    if (context == nullptr)
        return;

    ContextScopeState& scope = *context->scope;
    const bool syncOffered = GetScopeApiState().syncOffered;
    if (MaySendBuffers(state, scope))
    {
        CallDriver<Entry::kDrvScopeSync>();
        // Declared apart from the read, so that the storage lasts until DeliverScopeBlock has used
        // the bytes.
        HeapBlock storage;
        DeliverScopeBlock(state, scope, ReadFinishedBuffer(scope, storage));
    }
    if (context->frameEndingKind != 0)
        CallDriver<Entry::kDrvScopeDelimiter>();
    // With sync offered, the driver asks for buffers through OnScopeDataReady, and queueing here
    // as well would add one too many.
    if (!syncOffered)
        QueueScopeBuffer(scope);
}

void UpdateScopeSession(ProfilerShimState& state, ProfilerThreadState& thread)
{
    if (!state.scopeRequested)
        return;
    const ShimLock lock;
    ScopeApiState& api = GetScopeApiState();
    // The first update to get here takes the request for all contexts, even on a thread without a
    // current one. Doing so before the context's part lets the current context act on it in the
    // same call.
    if (std::exchange(state.traceChangePending, false))
        TakeTraceRequest(state, api);

    ProfilerContextState* const context = FindCurrentContextState(state, thread);
    if (context != nullptr && context->scope)
    {
        if (std::exchange(context->scope->requestPending, false))
            TakeContextRequest(state, thread, *context);
        if (api.State() == TraceState::Running)
            MarkFrameBoundary(*context);
    }

    if (api.State() == TraceState::Stopping)
    {
        // The exchange clears the flag either way, so one silent stop does not silence the next.
        if (!std::exchange(state.silentStop, false))
            SendToken(ZyvStream::kTokenScopeStopped, ZyvStream::kScopeStoppedArgument);
        // From here on AddScopeMetric and RemoveScopeMetric take effect again.
        api.SetState(TraceState::Idle);
    }
}

}  // namespace ZyvShim
