// Periodic counter values and the frame rate, measured at frame ends.
#pragma once

#include "shim/runtime/frames/FrameStatistics.h"

namespace ZyvShim
{

// eglMakeCurrent reads the window of the context that it leaves and begins one in the context that it
// enters. Every other call does both.
enum class Sampling
{
    Read,
    Begin,
    ReadAndBegin,
};

// The part of SampleCounters for a call that may be due.
void SampleCountersIfDue(ProfilerShimState& state, ProfilerThreadState& thread, ZyvStream::FrameKind kind,
                         Sampling sampling);

// Samples at most once in a sample period, at a call that ends a frame, and whenever the context changes.
inline void SampleCounters(ProfilerShimState& state, ProfilerThreadState& thread, ZyvStream::FrameKind kind,
                           Sampling sampling)
{
    if (state.periodicSamplingRequested) [[unlikely]]
        SampleCountersIfDue(state, thread, kind, sampling);
}

// Counts a frame towards the context's frame rate. Needs the shim lock.
void TimeFrame(ProfilerShimState& state, ProfilerThreadState& thread, ProfilerContextState& context);

}  // namespace ZyvShim
