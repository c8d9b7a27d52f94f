// Making and removing context records, and following which is current on each thread.
#pragma once

#include "shim/runtime/state/ContextRecords.h"

namespace ZyvShim
{

// Finds or creates the record, and notes the calling thread in it. Null for a null context. Only a caller
// that holds the shim lock may use the result.
ProfilerContextState* AddContextState(ProfilerShimState& state, uint64_t handle);

// Removes the record with its monitors. That of a current context goes when its thread lets go of it.
void RemoveContextState(ProfilerShimState& state, uint64_t handle);

// Removes the record whether or not it is marked as current.
void DiscardContextState(ProfilerShimState& state, uint64_t handle);

// Brings the records in step with what the driver says is current on this thread: registers that context and
// marks it, and lets go of the one that the thread had before, removing it if it was destroyed meanwhile.
void RegisterCurrentContext(ProfilerShimState& state);

}  // namespace ZyvShim
