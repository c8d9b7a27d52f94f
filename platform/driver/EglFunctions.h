// What each EGL function does. Those not named here are the system's.
#pragma once

#include "platform/driver/Context.h"
#include "platform/driver/ContextList.h"
#include "platform/driver/Driver.h"
#include "platform/driver/EglError.h"
#include "platform/driver/System.h"

namespace ZyvDriver::Workstation
{

// An EGL call that waits for the current context's work.
template <Entry E, typename... Args>
EGLBoolean WaitInEgl(Args... args)
{
    Context* context = RecordedContext();
    // Without a recorded context there is nothing to synchronize, and the call goes straight to
    // the system.
    if (context == nullptr)
        return CallSystem<E>(args...);
    return context->Synchronize([&] { return CallSystem<E>(args...); });
}

template <Entry E>
inline constexpr ApiPrototype<E>* kEglFunction = CallSystem<E>;

// The pointer type taken from the prototype also fixes Args for WaitInEgl, so a replacement with
// another signature does not compile.
#define ZYV_EGL_FUNCTION(name, ...) \
    template <>                     \
    inline constexpr ApiPrototype<Entry::name>* kEglFunction<Entry::name> = __VA_ARGS__;
// The system alone cannot answer here: KeepingEglError may already have moved the application's
// error into the thread's state, which TakeEglError reads as well.
ZYV_EGL_FUNCTION(eglGetError, &TakeEglError)
ZYV_EGL_FUNCTION(eglGetProcAddress, &ZyvDriverFindFunction)
ZYV_EGL_FUNCTION(eglCreateContext, &CreateContext)
ZYV_EGL_FUNCTION(eglDestroyContext, &DestroyContext)
ZYV_EGL_FUNCTION(eglMakeCurrent, &MakeCurrent)
ZYV_EGL_FUNCTION(eglReleaseThread, &ReleaseThread)
ZYV_EGL_FUNCTION(eglTerminate, &Terminate)
ZYV_EGL_FUNCTION(eglSwapBuffers, &WaitInEgl<Entry::eglSwapBuffers>)
ZYV_EGL_FUNCTION(eglCopyBuffers, &WaitInEgl<Entry::eglCopyBuffers>)
ZYV_EGL_FUNCTION(eglWaitClient, &WaitInEgl<Entry::eglWaitClient>)
ZYV_EGL_FUNCTION(eglWaitGL, &WaitInEgl<Entry::eglWaitGL>)
#undef ZYV_EGL_FUNCTION

}  // namespace ZyvDriver::Workstation
