// Ending a snapshot whose frame delimiter does not come, as when the automatic choice was made during a loading
// screen. Everything here needs the shim lock.
#pragma once

#include "shim/runtime/state/ProfilerShimState.h"
#include "shim/runtime/state/ProfilerThreadState.h"

namespace ZyvShim
{

// For every draw and delimiter call while a capture runs. True when the call has to end the context's last frame,
// whatever the delimiter; the screenshot has then been seen to.
bool RunCaptureFallback(ProfilerShimState& state, ProfilerThreadState& thread, ProfilerContextState& context,
                        ZyvStream::FrameKind kind);

// Whether the context has made no such call for so long that a forced end does not wait for it.
bool HasFallenSilent(const ProfilerShimState& state, const ProfilerContextState& context);

}  // namespace ZyvShim
