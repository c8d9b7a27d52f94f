#pragma once

#include "shim/runtime/state/CurrentContext.h"

namespace ZyvShim
{

// Whether the next draw reads an attribute from a buffer object. It goes by the application's own program,
// also while a replacement is bound.
bool OverrideUsesVertexBuffer(ProfilerShimState& state, ProfilerThreadState& thread);

}  // namespace ZyvShim
