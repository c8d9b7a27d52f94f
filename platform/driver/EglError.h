// Every EGL call replaces the thread's EGL error, so the calls that the shim and the driver make for
// themselves would wipe out the application's before it is read.
#pragma once

#include "platform/driver/System.h"
#include "platform/driver/ThreadState.h"

namespace ZyvDriver::Workstation
{

// The driver's eglGetError.
inline EGLint TakeEglError()
{
    const EGLint kept = std::exchange(CurrentThread().eglError, EGL_SUCCESS);
    const EGLint latest = CallSystem<Entry::eglGetError>();
    return latest != EGL_SUCCESS ? latest : kept;
}

// Makes a call whose result is false or null if it fails, and leaves the application's error as it was.
// Each EGL call costs a system call, so the error is fetched only where there may be one.
template <typename Call>
auto KeepingEglError(const Call& call)
{
    ThreadState& thread = CurrentThread();
    if (!thread.hasEglCallSucceeded)
        thread.eglError = TakeEglError();
    const auto result = call();
    if (!result)
        CallSystem<Entry::eglGetError>();
    return result;
}

}  // namespace ZyvDriver::Workstation
