/*
 * Runs the fixed sequences of frame work that wrappers place around a delimiter call, handing the
 * same shim state, thread state and frame kind to the runtime functions.
 */
#include "shim/intercept/DelimiterCall.h"

#include "shim/runtime/capture/ScopeCapture.h"
#include "shim/runtime/capture/Screenshot.h"
#include "shim/runtime/frames/CounterSampling.h"
#include "shim/runtime/sequencing/FrameEnd.h"

namespace ZyvShim
{

void DelimiterCall::Begin() const
{
    CountFrameKind(state, thread, kind);
    CollectScopeData(state, thread);
}

void DelimiterCall::TakeScreenshotIfDue() const
{
    if (state.captureOn)
        CaptureScreenshotIfDue(state, thread, kind);
}

void DelimiterCall::Finish() const
{
    HandleFrameEnd(state, thread, kind);
    SampleCounters(state, thread, kind, Sampling::ReadAndBegin);
    UpdateScopeSession(state, thread);
    EndDelimiterCall(state, thread);
}

void DelimiterCall::FinishWithoutSampling() const
{
    // SwapBuffers takes this path: it counts its swap next and then samples by itself.
    HandleFrameEnd(state, thread, kind);
    UpdateScopeSession(state, thread);
    EndDelimiterCall(state, thread);
}

}  // namespace ZyvShim
