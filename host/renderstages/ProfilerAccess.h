// Application threads start the profiler's trace while the poll thread polls, stops and restarts it.
#pragma once

#include <mutex>

namespace RenderStages
{

// Each call of the profiler takes this lock; hold it to make several calls one step. It is the outermost of the
// host's locks, and the shim's lock must not be held while it is taken.
[[nodiscard]] std::unique_lock<std::recursive_mutex> LockProfiler();

// The application starts the trace only when it creates a context, which it may never do again. So once the poll
// thread has stopped the trace, it is the one that has to start it for the next session.
void NoteTraceStoppedBetweenSessions();
// Also starts the trace that a context asked for while the profiler was busy.
void RestartTraceStoppedBetweenSessions();

// A context that is created while the poll thread ends the trace does not wait: this starts its trace afterwards.
void StartTraceDeferredByAContext();

}  // namespace RenderStages
