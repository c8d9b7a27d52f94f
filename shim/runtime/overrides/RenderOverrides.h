// Forcing render state for the host, and giving the application its own back.
#pragma once

#include "shim/runtime/state/ProfilerShimState.h"

#include <optional>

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

// Before a draw while colour writes are forced off: what the application has since set for a draw buffer is
// kept for it, and that buffer's writes are forced off again.
void KeepColorWritesOff(ProfilerContextState& context);

// Sets the application's values now. Needs the shim lock.
void RestoreRenderState(RenderStateShadow& shadow);

// Records the application's glEnable or glDisable, or with `drawBuffer` its glEnablei or glDisablei. False when
// the call must not reach the driver.
bool FilterCapability(const ProfilerShimState& state, ProfilerContextState& context, GLenum capability, bool enable,
                      std::optional<GLuint> drawBuffer = std::nullopt);

}  // namespace ZyvShim
