#include "shim/runtime/state/CurrentContext.h"

#include "shim/runtime/driver/SuspendedDriverStates.h"
#include "shim/runtime/state/ContextRecords.h"
#include "shim/runtime/state/ShimLock.h"

#include <pthread.h>

#include <utility>

namespace ZyvShim
{

namespace
{

BoundContextRelease g_boundContextRelease = nullptr;  // guarded by the shim lock

void ReleaseThreadState(void* record)
{
    auto& own = *static_cast<ProfilerThreadState*>(record);
    const ShimLock lock;
    if (g_boundContextRelease != nullptr)
        g_boundContextRelease(GetProfilerShimState(), own);
    ClearPerContextCaches(own);
    delete std::exchange(own.contextKeepAlive, nullptr);
}

bool KeepAlive(ProfilerThreadState& thread, const ContextReference& context)
{
    if (thread.contextKeepAlive == nullptr)
    {
        thread.contextKeepAlive = new (std::nothrow) ContextReference;
        if (thread.contextKeepAlive == nullptr)
            return false;
        ReleaseOwnStateAtThreadEnd(nullptr);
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

uint64_t AskCurrentContext(const ProfilerShimState& state)
{
    // The question must not end up in a snapshot.
    const SuspendedDriverStates suspended(state.captureOn);
    return CurrentEglContext();
}

// A key, not a thread_local destructor: it runs again if the application's own destructors make EGL calls.
void ReleaseOwnStateAtThreadEnd(BoundContextRelease release)
{
    if (release != nullptr)
        g_boundContextRelease = release;
    static pthread_key_t key;
    static const bool created = pthread_key_create(&key, ReleaseThreadState) == 0;
    if (created)
        pthread_setspecific(key, &Detail::t_ownThreadState);
}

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

}  // namespace ZyvShim
