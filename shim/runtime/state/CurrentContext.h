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

// Brings the records in step with what the driver says is current on this thread: registers that context and
// marks it, and lets go of the one that the thread had before, removing it if it was destroyed meanwhile.
void RegisterCurrentContext(ProfilerShimState& state);

}  // namespace ZyvShim
