/*
 * Implements the EGL calls that the host makes on top of one shared state. A test names the call
 * that shall fail and sets the current binding, and the calls then update the binding and count
 * the objects created and destroyed. Comparing the state afterwards shows what the host left
 * behind.
 */
#include "tests/host/collector/FakeGL.h"

// Must come before the EGL header, which declares its functions with this macro.
#define EGLAPI ZYV_EXPORT
#include <EGL/egl.h>

using ZyvTest::FakeGL;

ZyvTest::FakeGLState& ZyvTest::FakeGL()
{
    static FakeGLState state;
    return state;
}

namespace
{

bool Succeeds(const char* call)
{
    return FakeGL().failingCall != call;
}

// The address of the state serves as a handle that is not null. A failed creation leaves the count
// alone, as there is nothing to destroy.
void* Create(const char* call)
{
    FakeGL().liveObjects += Succeeds(call);
    return Succeeds(call) ? &FakeGL() : nullptr;
}

}  // namespace

// clang-format off
EGLint eglGetError() { return EGL_BAD_ALLOC; }
EGLDisplay eglGetDisplay(EGLNativeDisplayType) { return Succeeds(__func__) ? &FakeGL() : nullptr; }
EGLDisplay eglGetCurrentDisplay() { return &FakeGL(); }
EGLBoolean eglInitialize(EGLDisplay, EGLint*, EGLint*) { return Succeeds(__func__); }
const char* eglQueryString(EGLDisplay, EGLint name) { return name == EGL_VENDOR ? "vendor" : nullptr; }
EGLSurface eglGetCurrentSurface(EGLint which) { return which == EGL_DRAW ? FakeGL().currentDraw : FakeGL().currentRead; }
EGLContext eglGetCurrentContext() { return FakeGL().currentContext; }
EGLBoolean eglChooseConfig(EGLDisplay, const EGLint*, EGLConfig*, EGLint, EGLint*) { return EGL_TRUE; }
EGLContext eglCreateContext(EGLDisplay, EGLConfig, EGLContext, const EGLint*) { return Create(__func__); }
EGLSurface eglCreatePbufferSurface(EGLDisplay, EGLConfig, const EGLint*) { return Create(__func__); }
// Fails when more is destroyed than was created, as the count then drops below zero.
EGLBoolean eglDestroyContext(EGLDisplay, EGLContext) { return --FakeGL().liveObjects >= 0; }
EGLBoolean eglDestroySurface(EGLDisplay, EGLSurface) { return --FakeGL().liveObjects >= 0; }
EGLBoolean eglQueryContext(EGLDisplay, EGLContext, EGLint, EGLint*) { return EGL_FALSE; }
// clang-format on

EGLBoolean eglMakeCurrent(EGLDisplay, EGLSurface draw, EGLSurface read, EGLContext context)
{
    if (!Succeeds(__func__))
        return EGL_FALSE;
    FakeGL().currentDraw = draw;
    FakeGL().currentRead = read;
    FakeGL().currentContext = context;
    return EGL_TRUE;
}
