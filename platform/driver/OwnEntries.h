// The driver's own function for each entry point: what the dispatch calls when no wrapper is installed, and
// what the shim forwards to. Here states A, B and C take effect.
#pragma once

#include "platform/driver/CaptureFormat.h"
#include "platform/driver/CaptureStream.h"
#include "platform/driver/EglFunctions.h"
#include "platform/driver/GlesFunctions.h"

namespace ZyvDriver::Workstation
{

inline void RecordCall(Entry entry)
{
    WriteCaptureRecord(kStreamRecordCall, IdOf(entry), nullptr, 0);
}

template <Entry E, typename = ApiPrototype<E>>
struct OwnEntry;

template <Entry E, typename Result, typename... Args>
struct OwnEntry<E, Result(Args...)>
{
    static Result Egl(Args... args)
    {
        ThreadState& thread = CurrentThread();
        if (thread.applicationCall != E)
            return EglForShim(args...);
        if (thread.IsRecorded())
            RecordCall(E);
        if constexpr (E != Entry::eglGetError)
            thread.eglError = EGL_SUCCESS;
        const Result result = kEglFunction<E>(args...);
        thread.hasEglCallSucceeded = result != Result();
        return result;
    }

    static Result EglForShim(Args... args)
    {
        // The shim asks this at every EGL call.
        if constexpr (E == Entry::eglGetCurrentContext)
            return CurrentThread().eglContext;
        else
            return KeepingEglError([&] { return kEglFunction<E>(args...); });
    }

    // The system knows only the thread's current context, so the handle can name no other.
    static Result Gles(ContextHandle, Args... args)
    {
        const ThreadState& thread = CurrentThread();
        if (thread.IsRecorded())
            RecordCall(E);
        if (thread.stateC == 0)
            return Result();
        if (thread.context == nullptr)
            return CallSystem<E>(args...);
        return RunGles<E>(*thread.context, args...);
    }

    static constexpr Prototype<E>* Function()
    {
        if constexpr (IsEgl(E))
            return &Egl;
        else
            return &Gles;
    }
};

template <Entry E>
inline constexpr Prototype<E>* kOwnEntry = OwnEntry<E>::Function();

}  // namespace ZyvDriver::Workstation
