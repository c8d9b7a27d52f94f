#pragma once

#include "shim/intercept/Forward.h"

namespace ZyvShim
{

// The steps around one call that can end a frame. Each wrapper puts them in its own order.
struct DelimiterCall
{
    ProfilerShimState& state;
    ProfilerThreadState& thread;
    ZyvStream::FrameKind kind;

    template <Entry E>
    static DelimiterCall Of(ZyvStream::FrameKind kind)
    {
        return {GetProfilerShimState(), ZyvDriver::IsEgl(E) ? GetThreadStateForEglCall() : GetProfilerThreadState(),
                kind};
    }

    // Counts the call and collects scope data.
    void Begin() const;

    // Takes the screenshot of a snapshot whose last frame this call ends.
    void TakeScreenshotIfDue() const;

    // Handles the frame end, samples the counters and advances the scope session.
    void Finish() const;

    // The same for the two calls that sample later, or elsewhere.
    void FinishWithoutSampling() const;
};

}  // namespace ZyvShim
