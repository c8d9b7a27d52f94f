#include "shim/runtime/state/CurrentContext.h"

#include "shim/runtime/ContextList.h"
#include "shim/runtime/driver/SuspendedDriverStates.h"
#include "shim/runtime/state/ShimLock.h"

#include <pthread.h>

#include <utility>

namespace ZyvShim
{

namespace
{

uint64_t AskCurrentContext(const ProfilerShimState& state)
{
    // The question must not end up in a snapshot.
    const SuspendedDriverStates suspended(state.captureOn);
    return CurrentEglContext();
}

void ReleaseBoundContext(ProfilerShimState& state, ProfilerThreadState& own)
{
    // Another thread may have made the context current since the driver let go of it here.
    ProfilerContextState* const context = FindContextState(state, std::exchange(own.boundContext, 0)).get();
    if (context == nullptr || context->currentOn != &own)
        return;
    context->isCurrent = false;
    context->currentOn = nullptr;
    if (context->destroyPending)
        RemoveContextState(state, context->handle);
}

void ReleaseThreadState(void* record)
{
    auto& own = *static_cast<ProfilerThreadState*>(record);
    const ShimLock lock;
    ReleaseBoundContext(GetProfilerShimState(), own);
    ClearPerContextCaches(own);
    delete std::exchange(own.contextKeepAlive, nullptr);
}

// A key, not a thread_local destructor: it runs again if the application's own destructors make EGL calls.
void ReleaseOwnStateAtThreadEnd()
{
    static pthread_key_t key;
    static const bool created = pthread_key_create(&key, ReleaseThreadState) == 0;
    if (created)
        pthread_setspecific(key, &Detail::t_ownThreadState);
}

bool KeepAlive(ProfilerThreadState& thread, const ContextReference& context)
{
    if (thread.contextKeepAlive == nullptr)
    {
        thread.contextKeepAlive = new (std::nothrow) ContextReference;
        if (thread.contextKeepAlive == nullptr)
            return false;
        ReleaseOwnStateAtThreadEnd();
    }
    *thread.contextKeepAlive = context;
    return true;
}

void UseTableOfContext(ProfilerThreadState& thread, ProfilerContextState& context)
{
    if (context.contextTable == nullptr && DriverOffers<Entry::kDrvContextVariant>())
    {
        const bool primary = CallDriver<Entry::kDrvContextVariant>() == ZyvDriver::kPrimaryVariant;
        context.contextTable = primary ? &PrimaryDriverTable : &SecondaryDriverTable;
    }
    if (context.contextTable != nullptr)
        thread.table = context.contextTable;
}

}  // namespace

ProfilerContextState* LookUpCurrentContextState(ProfilerShimState& state, ProfilerThreadState& thread)
{
    if (thread.cachedContextValid && Detail::g_contextRecordCount == 0)
        return nullptr;

    const ShimLock lock;
    const ContextReference found = FindContextState(state, AskCurrentContext(state));
    ProfilerContextState* const context = found && KeepAlive(thread, found) ? found.get() : nullptr;
    thread.cachedContext.store(context, std::memory_order_release);
    thread.cachedContextValid = true;
    if (context != nullptr)
        UseTableOfContext(thread, *context);
    return context;
}

void RegisterCurrentContext(ProfilerShimState& state)
{
    const ShimLock lock;
    const uint64_t current = AskCurrentContext(state);
    ProfilerThreadState& own = Detail::t_ownThreadState;
    if (own.boundContext != current)
    {
        ReleaseBoundContext(state, own);
        ClearPerContextCaches(own);
        ClearPerContextCaches(GetProfilerThreadState());
        own.boundContext = current;
        ReleaseOwnStateAtThreadEnd();
    }

    if (ProfilerContextState* const context = AddContextState(state, current))
    {
        context->isCurrent = true;
        context->currentOn = &own;
    }
}

}  // namespace ZyvShim
