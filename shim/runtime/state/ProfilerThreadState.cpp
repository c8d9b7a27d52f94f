/*
 * Chooses the record for EGL calls, keeps one clock reading per call, and empties a thread's
 * caches.
 */
#include "shim/runtime/state/ProfilerThreadState.h"

#include "shim/runtime/driver/SuspendedDriverStates.h"
#include "shim/runtime/state/ProfilerShimState.h"
#include "shim/runtime/utils/WallClock.h"

namespace ZyvShim
{

ProfilerThreadState& GetThreadStateForEglCall()
{
    ProfilerThreadState& thread = GetProfilerThreadState();
    if (&thread != &Detail::g_sharedThreadState)
        return thread;

    // The shared record is in use, so the driver is asked whether this thread has a context;
    // without one it gets its own record.
    const SuspendedDriverStates suspended(GetProfilerShimState().captureOn);
    return CurrentEglContext() != 0 ? thread : Detail::t_ownThreadState;
}

uint64_t CallTime(ProfilerThreadState* thread)
{
    if (thread == nullptr)
        return WallClockUs();
    if (!thread->callTimeValid)
    {
        thread->callTime = WallClockUs();
        thread->callTimeValid = true;
    }
    return thread->callTime;
}

void ResetThreadCache(ProfilerThreadState& thread)
{
    thread.cachedContext = nullptr;
    thread.cachedContextValid = false;
    thread.table = &PrimaryDriverTable;
}

// The emptied monitor caches have generation 0, which no monitor list has, so the next lookup
// cannot match them. The keep-alive reference and boundContext stay.
void ClearPerContextCaches(ProfilerThreadState& thread)
{
    ResetThreadCache(thread);
    thread.renderCallMonitor = {};
    thread.periodicMonitor = {};
    thread.currentProgram = 0;
    thread.currentProgramRecord = nullptr;
    thread.lookupRecord = nullptr;
}

}  // namespace ZyvShim
