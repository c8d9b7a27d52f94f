/*
 * Pauses transform feedback for a scope in which the bound program changes, and resumes it at the
 * end of that scope.
 */
#pragma once

#include "shim/runtime/driver/GLState.h"

namespace ZyvShim
{

// GL refuses to bind a program while transform feedback runs.
class PausedTransformFeedback
{
public:
    // Feedback that is already paused counts as not running, so the destructor does not resume
    // what the application paused.
    PausedTransformFeedback()
        : m_wasRunning(GetInteger(GL_TRANSFORM_FEEDBACK_ACTIVE) != 0 && GetInteger(GL_TRANSFORM_FEEDBACK_PAUSED) == 0)
    {
        if (m_wasRunning)
            CallDriver<Entry::glPauseTransformFeedback>();
    }

    ~PausedTransformFeedback()
    {
        if (m_wasRunning)
            CallDriver<Entry::glResumeTransformFeedback>();
    }

    PausedTransformFeedback(const PausedTransformFeedback&) = delete;
    PausedTransformFeedback& operator=(const PausedTransformFeedback&) = delete;

private:
    const bool m_wasRunning;
};

}  // namespace ZyvShim
