#pragma once

#include "shim/runtime/state/ProfilerShimState.h"

namespace ZyvShim
{

// Tells the host about the process, the driver and every context, with no other token in between.
void SendHandshake(ProfilerShimState& state);

}  // namespace ZyvShim
