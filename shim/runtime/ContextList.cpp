/*
 * Keeps a record for each known driver context and links it to the thread that has it current.
 * RegisterCurrentContext compares the driver's answer with the handle the thread remembers,
 * releases the old record, then finds or creates the new one. Removing a current record merely
 * sets destroyPending; the owning thread completes the removal when it lets go. The public
 * functions take the shim lock themselves and call one another while holding it, so the lock has
 * to allow nesting.
 */
#include "shim/runtime/ContextList.h"

#include "platform/android/Device.h"
#include "shim/runtime/capture/ScopeTest.h"
#include "shim/runtime/capture/Snapshot.h"
#include "shim/runtime/frames/FrameStatistics.h"
#include "shim/runtime/frames/MonitorLists.h"
#include "shim/runtime/state/CurrentContext.h"
#include "shim/runtime/state/ShimLock.h"

#include <algorithm>
#include <utility>

namespace ZyvShim
{

namespace
{

void NoteCallingThread(ProfilerContextState& context)
{
    context.threadId = ZyvPlatform::ThreadId();
    if (context.scope)
        context.scope->threadId = context.threadId;
}

ProfilerContextState* CreateContextState(ProfilerShimState& state, uint64_t handle)
{
    ++Detail::g_contextRecordCount;
    auto* const context = new (std::nothrow) ProfilerContextState(handle);
    if (context == nullptr)
        return nullptr;
    state.contexts.emplace(state.contexts.begin(), context);

    if (state.gpuScope)
    {
        // A context that is created during a trace joins it.
        const bool join = state.traceWanted;
        context->scope = ContextScopeState{.context = handle, .requestPending = join, .requested = join};
    }
    // The scope has to be in place by now, because the thread id is copied into it too.
    NoteCallingThread(*context);
    ReportContextActivity(state, nullptr, *context, Report::WhenDue);
    StartScopeTestIfAsked(state);
    return context;
}

void ReleaseBoundContext(ProfilerShimState& state, ProfilerThreadState& own)
{
    // Another thread may have made the context current since the driver let go of it here.
    ProfilerContextState* const context = FindContextState(state, std::exchange(own.boundContext, 0)).get();
    // If currentOn names another thread, that thread owns the mark now and it must stay.
    if (context == nullptr || context->currentOn != &own)
        return;
    context->isCurrent = false;
    context->currentOn = nullptr;
    // isCurrent has to be false by this point, or RemoveContextState would just set destroyPending
    // again and keep the record.
    if (context->destroyPending)
        RemoveContextState(state, context->handle);
}

}  // namespace

ProfilerContextState* AddContextState(ProfilerShimState& state, uint64_t handle)
{
    if (handle == 0)
        return nullptr;
    const ShimLock lock;
    ProfilerContextState* const known = FindContextState(state, handle).get();
    if (known == nullptr)
        return CreateContextState(state, handle);
    NoteCallingThread(*known);
    return known;
}

void RemoveContextState(ProfilerShimState& state, uint64_t handle)
{
    const ShimLock lock;
    const ContextReference context = FindContextState(state, handle);
    if (context && context->isCurrent)
        context->destroyPending = true;
    else
        DiscardContextState(state, handle);
}

void DiscardContextState(ProfilerShimState& state, uint64_t handle)
{
    const ShimLock lock;
    // This reference outlives the one in the list, so the record can still be written to after the
    // erase.
    const ContextReference context = FindContextState(state, handle);
    if (!context)
        return;

    // The frame that the snapshot was started for will never end.
    if (context->captureRecord)
        EndCapture(state);

    std::erase(state.contexts, context);
    context->removed = true;
    context->scope.reset();
    // captureContext is a bare pointer and would dangle once the record is freed.
    if (state.captureContext == context.get())
        state.captureContext = nullptr;
    DestroyMonitorsOfContext(state, handle);
}

void RegisterCurrentContext(ProfilerShimState& state)
{
    const ShimLock lock;
    const uint64_t current = AskCurrentContext(state);
    ProfilerThreadState& own = Detail::t_ownThreadState;
    if (own.boundContext != current)
    {
        // Goes before the new handle is stored, since it reads the old one from boundContext.
        ReleaseBoundContext(state, own);
        ClearPerContextCaches(own);
        ClearPerContextCaches(GetProfilerThreadState());
        own.boundContext = current;
        ReleaseOwnStateAtThreadEnd(ReleaseBoundContext);
    }

    // Runs for an unchanged handle too, so a record discarded meanwhile is made anew. With handle
    // 0 the result is null and nothing is marked.
    if (ProfilerContextState* const context = AddContextState(state, current))
    {
        context->isCurrent = true;
        context->currentOn = &own;
    }
}

}  // namespace ZyvShim
