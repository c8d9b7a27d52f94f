// Borrowing the application's GL state. Each guard puts back what it found.
#pragma once

#include "shim/runtime/driver/GLState.h"
#include "shim/runtime/driver/SuspendedDriverStates.h"

namespace ZyvShim
{

// A value that `Set` takes after a target or a parameter name, and that glGetIntegerv gives under `query`.
template <Entry Set>
class SavedValue
{
public:
    SavedValue(GLenum target, GLenum query) : m_target(target), m_saved(GetInteger(query)) {}
    SavedValue(GLenum target, GLenum query, GLint meanwhile) : SavedValue(target, query)
    {
        CallDriver<Set>(target, meanwhile);
    }
    ~SavedValue() { CallDriver<Set>(m_target, m_saved); }
    SavedValue(const SavedValue&) = delete;
    SavedValue& operator=(const SavedValue&) = delete;

private:
    const GLenum m_target;
    const GLint m_saved;
};

class DisabledCapability
{
public:
    explicit DisabledCapability(GLenum capability) : m_capability(capability), m_wasEnabled(IsEnabled(capability))
    {
        if (m_wasEnabled)
            SetEnabled(m_capability, false);
    }
    ~DisabledCapability()
    {
        if (m_wasEnabled)
            SetEnabled(m_capability, true);
    }
    DisabledCapability(const DisabledCapability&) = delete;
    DisabledCapability& operator=(const DisabledCapability&) = delete;

private:
    const GLenum m_capability;
    const bool m_wasEnabled;
};

// A driver may keep a flag for each kind of error. The loop is bounded because a lost context's can stay set.
inline void ClearGLErrors()
{
    constexpr int kErrorKinds = 8;
    for (int taken = 0; taken < kErrorKinds && TakeGLError() != GL_NO_ERROR; ++taken)
    {
    }
}

// For calls that may fail. Neither a snapshot, nor the application's debug callback, nor its glGetError learns
// of them.
class UnnoticedGLCalls
{
public:
    ~UnnoticedGLCalls() { ClearGLErrors(); }

private:
    const SuspendedDriverStates m_suspended;
    const DisabledCapability m_debugOutput{GL_DEBUG_OUTPUT};
};

// Whether the GL calls that `calls` makes raise no error.
template <typename Calls>
bool RunsWithoutGLError(Calls calls)
{
    ClearGLErrors();
    calls();
    return TakeGLError() == GL_NO_ERROR;
}

}  // namespace ZyvShim
