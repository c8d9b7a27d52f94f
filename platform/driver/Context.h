#pragma once

#include "platform/driver/PerfMonitors.h"
#include "platform/driver/ScopeSession.h"
#include "platform/driver/ThreadState.h"
#include "platform/driver/Work.h"

namespace ZyvDriver::Workstation
{

// What the driver adds to one of the system's contexts. Only the thread on which it is current uses it.
class Context
{
public:
    PerfMonitors& Monitors() { return m_monitors; }
    ScopeSession& Scope() { return m_scope; }

    // ---- The application's work ----

    template <typename Call>
    void Render(Work work, uint64_t vertices, const Call& call)
    {
        const BusyTimer busy(m_monitors);
        m_progress.isMidFrame = true;
        if (work == Work::Draw || work == Work::InstancedDraw)
            m_monitors.CountDraw(vertices);

        ScopeRecorder* recorder = m_scope.Recorder();
        if (recorder != nullptr)
            recorder->BeginWork(work);
        call();
        if (recorder != nullptr)
            recorder->EndWork(work);
    }

    template <typename Call>
    auto Synchronize(const Call& call)
    {
        const BusyTimer busy(m_monitors);
        EndPass();
        return call();
    }

    void EndPass();
    void OnFramebufferBound();
    void OnCallAhead(ZyvStream::FrameKind kind);

    FrameProgress Progress() const { return m_progress; }

    // ---- Errors ----

    // Keeps the first error until it is read, as GL does. GL_NO_ERROR changes nothing.
    void RaiseError(GLenum error);

    // Hides a pending error from the shim's and the driver's own glGetError, and keeps it for the application.
    void SetApplicationErrorAside();

    GLenum TakeError();

    // ---- What the system does not know ----

    void Enable(GLenum capability);
    void Disable(GLenum capability);
    GLboolean IsEnabled(GLenum capability);

    // A marker means something only to the shim.
    void InsertEventMarker(GLsizei, const GLchar*) {}

private:
    bool* FindOwnCapability(GLenum capability);
    GLenum TakeLatestError();

    PerfMonitors m_monitors;
    ScopeSession m_scope;
    FrameProgress m_progress;
    GLenum m_raisedError = GL_NO_ERROR;
    GLenum m_applicationError = GL_NO_ERROR;
    bool m_multisample = true;
    bool m_monitorGlobalMode = false;
};

// The current context, unless there is none or the calls that arrive are the shim's own.
inline Context* RecordedContext()
{
    const ThreadState& thread = CurrentThread();
    return thread.IsRecorded() ? thread.context : nullptr;
}

// GL calls made while this lives leave the application's error as it was.
class PreservedGlError
{
public:
    explicit PreservedGlError(Context& context);
    ~PreservedGlError();
    PreservedGlError(const PreservedGlError&) = delete;
    PreservedGlError& operator=(const PreservedGlError&) = delete;
};

}  // namespace ZyvDriver::Workstation
