#pragma once

#include "shim/runtime/state/CurrentContext.h"

namespace ZyvShim
{

// Carries out the queued override requests in the current context. Needs the shim lock. Each context's
// bindings follow in FollowProgramOverrides.
void ApplyPendingProgramOverrides(ProfilerShimState& state, ProfilerThreadState& thread, ProfilerContextState& context);

}  // namespace ZyvShim
