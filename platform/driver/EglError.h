// Every EGL call replaces the thread's EGL error, so the calls that the shim and the driver make for
// themselves would wipe out the application's before it is read.
#pragma once

#include <EGL/egl.h>

namespace ZyvDriver::Workstation
{

// EGL calls made while this lives leave the application's error as it was.
class PreservedEglError
{
public:
    PreservedEglError();
    ~PreservedEglError();
    PreservedEglError(const PreservedEglError&) = delete;
    PreservedEglError& operator=(const PreservedEglError&) = delete;
};

// The driver's eglGetError.
EGLint TakeEglError();

}  // namespace ZyvDriver::Workstation
