// What surrounds every draw, dispatch and clear.
#pragma once

#include "shim/runtime/frames/CounterSampling.h"
#include "shim/runtime/sequencing/FrameEnd.h"
#include "shim/runtime/utils/ShimSyncObject.h"

#include <mutex>

namespace ZyvShim
{

enum class Work
{
    Draw,  // or a dispatch
    Clear,
};

// Holds the shim lock during a snapshot, so that a capture begins and ends only between draws. Else empty.
using DrawLock = std::unique_lock<ShimSyncObject>;

// What is done only during a snapshot.
DrawLock BeginCapturedDraw(ProfilerShimState& state, ProfilerThreadState& thread);
void EndCapturedDraw(ProfilerShimState& state, ProfilerThreadState& thread, bool drawn);

[[nodiscard]] inline DrawLock BeginDrawCall(ProfilerShimState& state, ProfilerThreadState& thread, Work work)
{
    if (work == Work::Draw)
        CountFrameKind(state, thread, ZyvStream::kFrameKindDraw);
    if (state.captureOn) [[unlikely]]
        return BeginCapturedDraw(state, thread);
    return {};
}

// `drawn` is false when the call was kept from the driver.
inline void EndDrawCall(ProfilerShimState& state, ProfilerThreadState& thread, DrawLock& lock, bool drawn, Work work)
{
    if (lock) [[unlikely]]
    {
        EndCapturedDraw(state, thread, drawn);
        lock.unlock();
    }
    HandleFrameEnd(state, thread, ZyvStream::kFrameKindDraw);
    if (work == Work::Draw)
        SampleCounters(state, thread, ZyvStream::kFrameKindDraw, Sampling::ReadAndBegin);
    EndDelimiterCall(state, thread);
}

}  // namespace ZyvShim
