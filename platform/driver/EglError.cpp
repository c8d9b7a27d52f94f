/*
 * Moves the application's pending EGL error into the thread's state ahead of the driver's own EGL
 * calls and throws away what those calls leave, so it can still be read later.
 */
#include "platform/driver/EglError.h"

#include "platform/driver/System.h"
#include "platform/driver/ThreadState.h"

namespace ZyvDriver::Workstation
{

PreservedEglError::PreservedEglError()
{
    CurrentThread().eglError = TakeEglError();
}

PreservedEglError::~PreservedEglError()
{
    CallSystem<Entry::eglGetError>();
}

EGLint TakeEglError()
{
    const EGLint kept = std::exchange(CurrentThread().eglError, EGL_SUCCESS);
    const EGLint latest = CallSystem<Entry::eglGetError>();
    return latest != EGL_SUCCESS ? latest : kept;
}

}  // namespace ZyvDriver::Workstation
