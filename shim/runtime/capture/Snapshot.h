// A snapshot has the driver record whole frames into a file, which the host is then given.
//
// The host arms every context. The capture context starts the capture at its next frame end, and the others join
// at theirs. The capture is finished once all of them have ended their last frame.
// Everything here needs the shim lock.
#pragma once

#include "shim/runtime/state/ProfilerShimState.h"
#include "shim/runtime/state/ProfilerThreadState.h"

namespace ZyvShim
{

// The host may withdraw its choice of a capture context while a capture runs. Any context then stands in.
inline bool LeadsCapture(const ProfilerShimState& state, const ProfilerContextState& context)
{
    return state.captureContext == &context || state.captureContext == nullptr;
}

// Moves the snapshot on at a frame end of the current context; `forced` is what RunCaptureFallback said.
// False when a snapshot was to start here and could not.
[[nodiscard]] bool AdvanceSnapshot(ProfilerShimState& state, ProfilerThreadState& thread, ProfilerContextState& context,
                                   ZyvStream::FrameKind kind, bool forced);

// Breaks the running capture off and throws its file away. For the application's threads.
void EndCapture(ProfilerShimState& state);

// For the server thread, which leaves the driver's capture to the application's threads. The first has the capture
// context break it off at its next draw or delimiter call. The second, for a host that has gone, has whichever
// context makes one first break off a capture that was to be streamed; one that is kept on the device goes on.
void RequestCaptureEnd(ProfilerShimState& state);
void AbandonCapture(ProfilerShimState& state);

// Acts on such a request.
void EndCaptureIfAsked(ProfilerShimState& state, ProfilerThreadState& thread, const ProfilerContextState& context);

}  // namespace ZyvShim
