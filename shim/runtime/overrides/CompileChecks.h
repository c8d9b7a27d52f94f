#pragma once

#include "shim/runtime/state/ProfilerShimState.h"

namespace ZyvShim
{

// Builds the sources of each queued compile check in the current context, and sends the host what the
// compiler made of them. Needs the shim lock.
void AnswerCompileChecks(ProfilerShimState& state);

}  // namespace ZyvShim
