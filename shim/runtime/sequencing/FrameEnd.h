#pragma once

#include "shim/runtime/frames/FrameStatistics.h"
#include "shim/runtime/state/Hooks.h"

namespace ZyvShim
{

inline bool CallsForFrameEnd(const ProfilerShimState& state, const ProfilerContextState& context,
                             ZyvStream::FrameKind kind)
{
    return MatchesDelimiter(DelimiterMask(state, &context) | context.lapsedDelimiters, kind);
}

// The part of HandleFrameEnd that needs the shim lock.
void RunFrameEnd(ProfilerShimState& state, ProfilerThreadState& thread, ProfilerContextState& context,
                 ZyvStream::FrameKind kind);

// Runs after every delimiter call and every draw. When the call ends a frame, what the host has asked for
// since the last one takes effect. Any other call costs a few tests.
inline void HandleFrameEnd(ProfilerShimState& state, ProfilerThreadState& thread, ZyvStream::FrameKind kind)
{
    ProfilerContextState* const context = FindCurrentContextState(state, thread);
    if (context == nullptr)
        return;
    RefreshHooks(state);
    if (state.captureOn || CallsForFrameEnd(state, *context, kind))
        RunFrameEnd(state, thread, *context, kind);
}

}  // namespace ZyvShim
