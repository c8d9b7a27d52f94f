// Forcing render state for the host, and giving the application its own back.
#pragma once

#include "shim/runtime/state/ProfilerShimState.h"

namespace ZyvShim
{

// At a frame end, before the requested overrides become the applied ones: has a change of the forced state set
// before the next draw, and reads the application's state if forcing begins now. Needs the shim lock.
void PrepareRenderOverrides(ProfilerContextState& context);

// Ends all forcing; the context's own thread restores the state before its next draw. For any thread that holds
// the shim lock.
void WithdrawRenderOverrides(ProfilerContextState& context);

// Sets the forced values, and the application's own where forcing has ended. For a context whose ApplyPending
// bit is set.
void ApplyRenderOverrides(ProfilerContextState& context);

// Sets the application's values now. Needs the shim lock.
void RestoreRenderState(RenderStateShadow& shadow);

// Records the application's glEnable or glDisable. False when the call must not reach the driver.
bool FilterCapability(const ProfilerShimState& state, ProfilerContextState& context, GLenum capability, bool enable);

}  // namespace ZyvShim
