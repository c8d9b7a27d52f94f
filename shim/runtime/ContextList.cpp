#include "shim/runtime/ContextList.h"

#include "platform/android/Device.h"
#include "shim/runtime/capture/ScopeTest.h"
#include "shim/runtime/capture/Snapshot.h"
#include "shim/runtime/frames/FrameStatistics.h"
#include "shim/runtime/frames/MonitorLists.h"
#include "shim/runtime/state/ProfilerThreadState.h"
#include "shim/runtime/state/ShimLock.h"

#include <algorithm>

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
    NoteCallingThread(*context);
    ReportContextActivity(state, nullptr, *context, Report::WhenDue);
    StartScopeTestIfAsked(state);
    return context;
}

}  // namespace

ContextReference FindContextState(const ProfilerShimState& state, uint64_t handle)
{
    const auto found = std::ranges::find(state.contexts, handle, &ProfilerContextState::handle);
    return found != state.contexts.end() ? *found : nullptr;
}

ProfilerContextState* FindContextStateById(const ProfilerShimState& state, uint32_t id)
{
    const auto found = std::ranges::find(state.contexts, id, &ProfilerContextState::id);
    return found != state.contexts.end() ? found->get() : nullptr;
}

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
    const ContextReference context = FindContextState(state, handle);
    if (!context)
        return;

    // The frame that the snapshot was started for will never end.
    if (context->captureRecord)
        EndCapture(state);

    std::erase(state.contexts, context);
    context->removed = true;
    context->scope.reset();
    if (state.captureContext == context.get())
        state.captureContext = nullptr;
    DestroyMonitorsOfContext(state, handle);
}

}  // namespace ZyvShim
