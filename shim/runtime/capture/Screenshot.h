// The picture that goes with a snapshot: a BMP file on the device, whose path the host is told.
#pragma once

#include "shim/runtime/state/ProfilerShimState.h"
#include "shim/runtime/state/ProfilerThreadState.h"

namespace ZyvShim
{

// Saves what the current context draws into, provided that the host wants screenshots. Where that cannot be done,
// the host is told of a screenshot without a path. Needs the shim lock.
void CaptureScreenshot(const ProfilerShimState& state);

// Does so when a call of this kind ends the capture context's last frame.
void CaptureScreenshotIfDue(ProfilerShimState& state, ProfilerThreadState& thread, ZyvStream::FrameKind kind);

}  // namespace ZyvShim
