// Which counters a monitor counts.
#include "shim/runtime/driver/GLState.h"
#include "shim/runtime/driver/SuspendedDriverStates.h"
#include "shim/runtime/state/PerfMonitor.h"

#include <ZyvProfiler/OsUtils.h>

namespace ZyvShim
{

namespace
{

class MonitorLock
{
public:
    // Keeps a reference to the mutex, so the monitor must outlive the lock.
    explicit MonitorLock(PerfMonitor& monitor) : m_mutex(monitor.lock) { m_mutex.Lock(); }
    ~MonitorLock() { m_mutex.Unlock(); }
    MonitorLock(const MonitorLock&) = delete;
    MonitorLock& operator=(const MonitorLock&) = delete;

private:
    WyxMutex& m_mutex;
};

bool Contains(const std::vector<GLuint>& ids, GLuint id)
{
    return std::ranges::find(ids, id) != ids.end();
}

// The pointer leads into monitor.groups, so it holds only as long as that container is left
// unchanged.
PerfMonitorGroup* FindGroup(PerfMonitor& monitor, uint32_t id)
{
    const auto group = std::ranges::find(monitor.groups, id, &PerfMonitorGroup::id);
    if (group != monitor.groups.end())
        return &*group;
    WyxOsUtils::LogSystem("Group ID not found for this Monitor");
    return nullptr;
}

// Switches one counter between two windows. `record` is given the GL error and notes the outcome.
template <typename Record>
void SelectCounter(PerfMonitor& monitor, const CounterChange& change, Record record)
{
    const SuspendedDriverStates suspended;
    // Drops an error left by earlier GL calls, so that `record` is not given a stale one.
    TakeGLError();
    // On this path `record` is not called, so the monitor's lists and total stay as they were.
    if (!monitor.IsContextCurrent())
        return;

    // Selecting counters discards a monitor's outstanding results, so a running sample is ended
    // first and a new one is begun with the changed set.
    const bool wasActive = monitor.active;
    if (wasActive)
        EndMonitorSample(monitor);
    GLuint counter = change.counter;
    CallDriver<Entry::glFinish>();
    CallDriver<Entry::glSelectPerfMonitorCountersAMD>(monitor.monitor, change.enable, change.group, 1, &counter);
    record(TakeGLError());
    if (wasActive)
        BeginMonitorSample(monitor);
}

void RemoveMonitorCounter(PerfMonitor& monitor, const CounterChange& change)
{
    PerfMonitorGroup* const group = FindGroup(monitor, change.group);
    if (group == nullptr || !Contains(group->activeCounters, change.counter))
        return;

    // After an error the counter stays listed as active, in step with what the driver still
    // counts.
    SelectCounter(monitor, change, [&](GLenum error) {
        if (error != GL_NO_ERROR)
            return WyxOsUtils::LogSystem("Failed to remove counter.  GlError = 0x%0X", error);
        std::erase(group->activeCounters, change.counter);
        --monitor.activeTotal;
    });
}

}  // namespace

// Takes no lock itself: the functions below hold monitor.lock around it. A counter that is already
// active is passed over, so repeated requests leave one entry and count once in activeTotal.
void AddMonitorCounter(PerfMonitor& monitor, uint32_t groupId, uint32_t counter)
{
    PerfMonitorGroup* const group = FindGroup(monitor, groupId);
    if (group == nullptr || Contains(group->activeCounters, counter))
        return;
    if (!Contains(group->counters, counter))
        return WyxOsUtils::LogSystem("Counter ID 0x%X not valid for Group 0x%X", counter, groupId);
    // With maxActive 4, the fourth counter is accepted when three are active, and a fifth is
    // refused.
    if (std::ssize(group->activeCounters) >= group->maxActive)
        return WyxOsUtils::LogSystem("Too many active counters for this Monitor Group");

    SelectCounter(monitor, {groupId, counter, true}, [&](GLenum) {
        group->activeCounters.push_back(counter);
        // activeTotal must move together with activeCounters, because it sizes the token buffer
        // and bounds the loop that reads the results.
        ++monitor.activeTotal;
    });
}

// Makes no GL call, so it needs no current context. The change takes effect when one of the two
// functions below runs.
void QueueCounterChange(PerfMonitor& monitor, const CounterChange& change)
{
    const MonitorLock lock(monitor);
    monitor.changes.push_back(change);
}

void ApplyCounterChanges(PerfMonitor& monitor)
{
    const MonitorLock lock(monitor);
    // Without a current EGL context the changes stay queued for a later call.
    if (monitor.changes.empty() || CurrentEglContext() == 0)
        return;

    // In the host's order, so that its last word on a counter holds.
    for (const CounterChange& change : monitor.changes)
    {
        if (change.enable)
            AddMonitorCounter(monitor, change.group, change.counter);
        else
            RemoveMonitorCounter(monitor, change);
    }
    monitor.changes.clear();
}

// Applies what a draw is about to need. Removals stay queued for ApplyCounterChanges, so a counter
// withdrawn during a snapshot goes on counting for its draws.
void ApplyCounterAdds(PerfMonitor& monitor)
{
    const MonitorLock lock(monitor);
    for (const CounterChange& change : monitor.changes)
    {
        if (change.enable)
            AddMonitorCounter(monitor, change.group, change.counter);
    }
    std::erase_if(monitor.changes, [](const CounterChange& change) { return change.enable; });
}

}  // namespace ZyvShim
