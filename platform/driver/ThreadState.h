#pragma once

#include <ZyvProfiler/DriverInterface.h>

namespace ZyvDriver::Workstation
{

class Context;

// Plain data, so that it is cheap to reach and outlasts the destructors that run when a thread ends.
struct ThreadState
{
    Context* context = nullptr;
    EGLContext eglContext = EGL_NO_CONTEXT;  // the system's name for `context`
    uint32_t variant = kPrimaryVariant;      // that of `context`

    uint32_t stateA = 1;
    uint32_t stateB = 1;
    uint32_t stateC = 1;
    uint32_t suspendingCapture = 0;  // the number of the capture during which A or B became 0, if any

    Entry applicationCall{};           // the call that is being dispatched; zero between calls
    bool hasEglCallSucceeded = false;  // that call has run, and has left no EGL error
    EGLint eglError = EGL_SUCCESS;     // the application's, set aside by KeepingEglError
    bool isKnown = false;              // counted by the shim loader as a thread that may enter the shim

    // False while the calls that arrive are the shim's own.
    bool IsRecorded() const { return stateA != 0 && stateB != 0; }

    ContextHandle Handle() const { return reinterpret_cast<ContextHandle>(context); }
};

inline ThreadState& CurrentThread()
{
    [[gnu::tls_model("initial-exec")]] static constinit thread_local ThreadState state;
    return state;
}

// Sets state A or B of the calling thread.
void SetRecordingState(uint32_t ThreadState::*state, uint32_t value);

// The shim takes a thread out of a capture by zeroing A and B, and does not set them back. Once that capture
// is over, the thread's calls are the application's again.
void ResumeAfterCapture(ThreadState& thread);

}  // namespace ZyvDriver::Workstation
