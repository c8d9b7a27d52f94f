// The GPU scope trace: from the host's start, through each context's delimiter calls, to the confirmed stop.
#pragma once

#include "shim/runtime/state/ProfilerShimState.h"
#include "shim/runtime/state/ProfilerThreadState.h"

namespace ZyvShim
{

// The next delimiter call acts on these. Both need the shim lock.
void RequestScopeStart(ProfilerShimState& state, uint32_t scopeMode);
void RequestScopeStop(ProfilerShimState& state);

// Before a delimiter call reaches the driver: sends at most one finished buffer, and queues an empty one.
void CollectScopeData(ProfilerShimState& state, ProfilerThreadState& thread);

// After it: starts or stops the context's session, marks a frame boundary, and confirms a stop.
void UpdateScopeSession(ProfilerShimState& state, ProfilerThreadState& thread);

}  // namespace ZyvShim
