// Which context record belongs to the calling thread.
#pragma once

#include "shim/runtime/state/ProfilerShimState.h"
#include "shim/runtime/state/ProfilerThreadState.h"

namespace ZyvShim
{

// Asks the driver, and caches the answer with the context's dispatch table.
ProfilerContextState* LookUpCurrentContextState(ProfilerShimState& state, ProfilerThreadState& thread);

// The record of the calling thread's current context, or null. It stays allocated for the rest of the call.
inline ProfilerContextState* FindCurrentContextState(ProfilerShimState& state, ProfilerThreadState& thread)
{
    ProfilerContextState* const cached = thread.cachedContext.load(std::memory_order_acquire);
    if (cached != nullptr && !cached->removed) [[likely]]
        return cached;
    return LookUpCurrentContextState(state, thread);
}

// The overrides that the calling thread's wrappers obey: none until a host has asked for one.
inline OverrideFlags OverridesInForce(ProfilerShimState& state, ProfilerThreadState& thread)
{
    if (!state.hostOverride) [[likely]]
        return {};
    const ProfilerContextState* const context = FindCurrentContextState(state, thread);
    return context != nullptr ? context->appliedOverrides : OverrideFlags();
}

inline ControlFlags ControlInForce(const ProfilerShimState& state)
{
    return state.hostOverride ? state.appliedControl : ControlFlags();
}

// What the driver says is current on the calling thread. The question stays out of any snapshot.
uint64_t AskCurrentContext(const ProfilerShimState& state);

// Lets go of the context that a thread had bound. Removing a context ends what the features hold of it, so the
// context list above them supplies this.
using BoundContextRelease = void (*)(ProfilerShimState& state, ProfilerThreadState& own);

// Frees what the calling thread's own state holds when the thread ends, first letting go of its bound context
// with the last release that was given. Needs the shim lock.
void ReleaseOwnStateAtThreadEnd(BoundContextRelease release);

}  // namespace ZyvShim
