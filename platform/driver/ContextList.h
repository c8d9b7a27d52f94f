// The EGL functions that create, switch and destroy contexts. They keep a Context beside each of the system's.
#pragma once

#include <EGL/egl.h>

namespace ZyvDriver::Workstation
{

EGLContext CreateContext(EGLDisplay display, EGLConfig config, EGLContext share, const EGLint* attributes);
EGLBoolean DestroyContext(EGLDisplay display, EGLContext context);
EGLBoolean MakeCurrent(EGLDisplay display, EGLSurface draw, EGLSurface read, EGLContext context);
EGLBoolean ReleaseThread();
EGLBoolean Terminate(EGLDisplay display);

// For a thread that ends with a context current.
void ForgetCurrentContext();

}  // namespace ZyvDriver::Workstation
