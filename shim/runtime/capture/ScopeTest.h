#pragma once

#include "shim/runtime/state/ProfilerShimState.h"

namespace ZyvShim
{

// With the scopetest switch on, starts a trace into dump files without any host. Needs the shim lock.
void StartScopeTestIfAsked(ProfilerShimState& state);

}  // namespace ZyvShim
