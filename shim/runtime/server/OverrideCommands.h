#pragma once

#include "shim/runtime/server/Command.h"
#include "shim/runtime/state/ProfilerShimState.h"

namespace ZyvShim
{

// Carries out a command that changes what the application draws; false for any other. Needs the shim lock.
bool DispatchOverrideCommand(ProfilerShimState& state, const Command& command);

}  // namespace ZyvShim
