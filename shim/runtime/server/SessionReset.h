#pragma once

#include "shim/runtime/state/ProfilerShimState.h"

namespace ZyvShim
{

// Withdraws what a host has asked of the application, at its command or because it has gone.
// This runs on the server thread and so makes no GL call: each context's own thread undoes the rest.
void ResetProfilerSession(ProfilerShimState& state);

}  // namespace ZyvShim
