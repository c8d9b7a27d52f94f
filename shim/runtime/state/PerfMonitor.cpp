/*
 * Runs one driver performance monitor through its life: creation with discovery of its counters,
 * sampling windows, and deletion. InitPerfMonitor records the thread and context that later calls
 * check before they touch GL. BeginMonitorSample and EndMonitorSample bracket a window, and
 * activeTotal decides whether the driver counts during it or the clock alone measures it.
 */
#include "shim/runtime/state/PerfMonitor.h"

#include "platform/android/Device.h"
#include "shim/runtime/driver/GLState.h"
#include "shim/runtime/driver/SuspendedDriverStates.h"
#include "shim/runtime/utils/WallClock.h"

namespace ZyvShim
{

namespace
{

// No driver has nearly so many groups, or counters in a group. A larger count is not believed.
constexpr GLint kMostIds = 1 << 16;

// A count of 65536 is accepted; 0, -1 or 65537 gives an empty vector, so a bad answer allocates
// nothing.
std::vector<GLuint> RoomForIds(GLint count)
{
    return std::vector<GLuint>(count > 0 && count <= kMostIds ? count : 0);
}

PerfMonitorGroup DescribeGroup(GLuint id)
{
    PerfMonitorGroup group;
    group.id = id;
    GLint count = 0;
    // With no room offered, this asks just for the count and the limit; the second call fetches
    // the ids into a vector of that size.
    CallDriver<Entry::glGetPerfMonitorCountersAMD>(id, &count, &group.maxActive, 0, nullptr);
    group.counters = RoomForIds(count);
    CallDriver<Entry::glGetPerfMonitorCountersAMD>(id, &count, &group.maxActive,
                                                   static_cast<GLsizei>(group.counters.size()), group.counters.data());
    return group;
}

std::vector<PerfMonitorGroup> DescribeGroups()
{
    GLint count = 0;
    CallDriver<Entry::glGetPerfMonitorGroupsAMD>(&count, 0, nullptr);
    std::vector<GLuint> ids = RoomForIds(count);
    if (!ids.empty())
        CallDriver<Entry::glGetPerfMonitorGroupsAMD>(nullptr, count, ids.data());

    // With no ids the transform makes no further driver calls, and the monitor ends up without
    // groups.
    std::vector<PerfMonitorGroup> groups(ids.size());
    std::ranges::transform(ids, groups.begin(), DescribeGroup);
    return groups;
}

}  // namespace

void InitPerfMonitor(PerfMonitor& monitor, ZyvStream::CounterList list)
{
    const SuspendedDriverStates suspended;
    monitor.list = list;
    monitor.threadId = ZyvPlatform::ThreadId();
    monitor.context = CurrentEglContext();
    monitor.framePeriodStart = WallClockUs();
    CallDriver<Entry::glGenPerfMonitorsAMD>(1, &monitor.monitor);
    monitor.groups = DescribeGroups();
}

void DestroyPerfMonitor(PerfMonitor& monitor)
{
    if (monitor.threadId != ZyvPlatform::ThreadId())
        return;
    const SuspendedDriverStates suspended;
    if (!monitor.IsContextCurrent())
        return;

    // Without counters a window is only timed: the driver's monitor was never begun.
    if (monitor.active && monitor.activeTotal != 0)
    {
        // Clears any older error, so that the check below judges the end call alone. If that
        // fails, the monitor is not deleted.
        TakeGLError();
        CallDriver<Entry::glEndPerfMonitorAMD>(monitor.monitor);
        if (TakeGLError() != GL_NO_ERROR)
            return;
    }
    for (PerfMonitorGroup& group : monitor.groups)
    {
        // Counters are deselected group by group before the deletion; a group with none active has
        // nothing to undo.
        if (group.activeCounters.empty())
            continue;
        CallDriver<Entry::glSelectPerfMonitorCountersAMD>(monitor.monitor, GL_FALSE, group.id,
                                                          static_cast<GLint>(group.activeCounters.size()),
                                                          group.activeCounters.data());
    }
    CallDriver<Entry::glDeletePerfMonitorsAMD>(1, &monitor.monitor);
}

void BeginMonitorSample(PerfMonitor& monitor)
{
    if (!monitor.samplingEnabled)
        return;
    if (monitor.frameTiming == kFrameTimingOn)
        monitor.windowStart = WallClockUs();
    if (monitor.active)
        return;
    // A new window gives up results of the last one that were not read yet.
    monitor.resultsPending = false;
    monitor.active = true;

    if (monitor.activeTotal != 0)
    {
        const SuspendedDriverStates suspended;
        if (!monitor.IsContextCurrent())
            return;
        TakeGLError();
        // Global mode is switched off before the monitor begins, and is not switched on again
        // here.
        if (IsEnabled(ZyvDriver::kPerfMonitorGlobalMode))
            SetEnabled(ZyvDriver::kPerfMonitorGlobalMode, false);
        CallDriver<Entry::glBeginPerfMonitorAMD>(monitor.monitor);
        // If the driver refuses to begin, the window counts as closed, so EndMonitorSample reports
        // nothing and the next begin tries again.
        monitor.active = TakeGLError() == GL_NO_ERROR;
    }
    monitor.windowStart = WallClockUs();
}

void EndMonitorSample(PerfMonitor& monitor)
{
    if (!monitor.samplingEnabled)
        return;
    // Taken before active is cleared. With activeTotal 0 and frameTiming 1 the window is still
    // timed; with both 0, windowLength and windows stay as they were.
    const bool measured = monitor.active && (monitor.activeTotal != 0 || monitor.frameTiming != 0);
    monitor.active = false;
    if (!measured)
        return;

    if (monitor.activeTotal != 0)
    {
        const SuspendedDriverStates suspended;
        if (!monitor.IsContextCurrent())
            return;
        TakeGLError();
        monitor.resultsPending = true;
        CallDriver<Entry::glEndPerfMonitorAMD>(monitor.monitor);
        TakeGLError();
    }
    // Reached after the driver's monitor has ended, so the length includes the time that the end
    // call took.
    monitor.windowLength = WallClockUs() - monitor.windowStart;
    ++monitor.windows;
}

}  // namespace ZyvShim
