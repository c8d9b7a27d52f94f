/*
 * Passes the application's passes and frame ends to the scope recorder, if there is one, and
 * answers for state that the system's context lacks. Errors sit in two slots: one for those raised
 * by the driver or just read from the system, one for those held back for the application until it
 * asks.
 */
#include "platform/driver/Context.h"

#include "platform/driver/System.h"

namespace ZyvDriver::Workstation
{

void Context::EndPass()
{
    if (ScopeRecorder* recorder = m_scope.Recorder())
        recorder->EndPass();
}

void Context::OnFramebufferBound()
{
    if (ScopeRecorder* recorder = m_scope.Recorder())
        recorder->OnFramebufferBound();
}

void Context::OnCallAhead(ZyvStream::FrameKind kind)
{
    // Swaps are counted even without a recorder, and before the recorder hears of this one.
    if (kind == ZyvStream::kFrameKindSwapBuffers)
        m_progress = {.swaps = m_progress.swaps + 1, .isMidFrame = false};
    if (ScopeRecorder* recorder = m_scope.Recorder())
    {
        const BusyTimer busy(m_monitors);
        recorder->OnCallAhead(kind);
    }
}

void Context::RaiseError(GLenum error)
{
    if (m_raisedError == GL_NO_ERROR)
        m_raisedError = error;
}

void Context::SetApplicationErrorAside()
{
    const GLenum latest = TakeLatestError();
    // The earliest error wins: with GL_INVALID_ENUM already held, a later GL_INVALID_VALUE is read
    // and dropped.
    if (m_applicationError == GL_NO_ERROR)
        m_applicationError = latest;
}

GLenum Context::TakeError()
{
    // Calls that are not the application's see what is pending now, and leave the held error
    // alone.
    if (!CurrentThread().IsRecorded())
        return TakeLatestError();
    SetApplicationErrorAside();
    return std::exchange(m_applicationError, GL_NO_ERROR);
}

GLenum Context::TakeLatestError()
{
    // An error raised by the driver takes precedence; the system's is consumed all the same.
    RaiseError(CallSystem<Entry::glGetError>());
    return std::exchange(m_raisedError, GL_NO_ERROR);
}

void Context::Enable(GLenum capability)
{
    if (bool* own = FindOwnCapability(capability))
        *own = true;
    else
        CallSystem<Entry::glEnable>(capability);
}

void Context::Disable(GLenum capability)
{
    if (bool* own = FindOwnCapability(capability))
        *own = false;
    else
        CallSystem<Entry::glDisable>(capability);
}

GLboolean Context::IsEnabled(GLenum capability)
{
    if (const bool* own = FindOwnCapability(capability))
        return *own ? GL_TRUE : GL_FALSE;
    return CallSystem<Entry::glIsEnabled>(capability);
}

bool* Context::FindOwnCapability(GLenum capability)
{
    switch (capability)
    {
    case GL_MULTISAMPLE_EXT: return &m_multisample;
    case kPerfMonitorGlobalMode: return &m_monitorGlobalMode;
    default: return nullptr;
    }
}

PreservedGlError::PreservedGlError(Context& context)
{
    context.SetApplicationErrorAside();
}

PreservedGlError::~PreservedGlError()
{
    // Discards the error that the calls in between left in the system; the application's was moved
    // out of reach by the constructor.
    CallSystem<Entry::glGetError>();
}

}  // namespace ZyvDriver::Workstation
