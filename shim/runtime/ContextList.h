// Making, finding and removing context records.
#pragma once

#include "shim/runtime/state/ProfilerShimState.h"

namespace ZyvShim
{

// Both give the newest record that matches, or null, and need the shim lock.
ContextReference FindContextState(const ProfilerShimState& state, uint64_t handle);
ProfilerContextState* FindContextStateById(const ProfilerShimState& state, uint32_t id);

// Finds or creates the record, and notes the calling thread in it. Null for a null context. Only a caller
// that holds the shim lock may use the result.
ProfilerContextState* AddContextState(ProfilerShimState& state, uint64_t handle);

// Removes the record with its monitors. That of a current context goes when its thread lets go of it.
void RemoveContextState(ProfilerShimState& state, uint64_t handle);

// Removes the record whether or not it is marked as current.
void DiscardContextState(ProfilerShimState& state, uint64_t handle);

}  // namespace ZyvShim
