// Finding context records.
#pragma once

#include "shim/runtime/state/ProfilerShimState.h"

namespace ZyvShim
{

// Both give the newest record that matches, or null, and need the shim lock.
ContextReference FindContextState(const ProfilerShimState& state, uint64_t handle);
ProfilerContextState* FindContextStateById(const ProfilerShimState& state, uint32_t id);

}  // namespace ZyvShim
