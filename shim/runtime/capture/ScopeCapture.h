// The GPU scope trace: from the host's start, through each context's delimiter calls, to the confirmed stop.
#pragma once

#include "shim/runtime/state/ProfilerShimState.h"
#include "shim/runtime/state/ProfilerThreadState.h"

namespace ZyvShim
{

enum class TraceRequester
{
    Host,
    ScopeTestSwitch,
};

// The next delimiter call acts on these. They need the shim lock. A start begins the trace afresh in its own mode,
// also when it finds one running, and nothing more of that one is sent.
void RequestScopeStart(ProfilerShimState& state, uint32_t scopeMode, TraceRequester requester);
void RequestScopeStop(ProfilerShimState& state);  // only a host asks for one

// A trace that a host has started ends when that host goes, and sends the next host neither buffers nor a stop: it
// would take them for its own, and no host would read it meanwhile. A next host that asks for a stop itself hears it
// confirmed, and still gets no buffer. Needs the shim lock.
void EndTraceOfGoneHost(ProfilerShimState& state);

// Before a delimiter call reaches the driver: sends at most one finished buffer, and queues an empty one.
void CollectScopeData(ProfilerShimState& state, ProfilerThreadState& thread);

// After it: starts or stops the context's session, marks a frame boundary, and confirms a stop.
void UpdateScopeSession(ProfilerShimState& state, ProfilerThreadState& thread);

}  // namespace ZyvShim
