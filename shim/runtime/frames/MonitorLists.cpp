/*
 * Keeps the periodic and render-call monitors of the contexts, and the list of counters requested
 * for them. A lookup tries the calling thread's cache, then searches the list for the current EGL
 * context, and may then create a monitor that takes over the requested counters. The caches are
 * checked against one shared generation number, which creation and destruction raise. A counter
 * request takes two paths: it is queued on the monitors that exist and noted for those created
 * later.
 */
#include "shim/runtime/frames/MonitorLists.h"

#include "shim/runtime/driver/SuspendedDriverStates.h"

namespace ZyvShim
{

using namespace ZyvStream;

namespace
{

// Raised whenever a monitor comes or goes, which empties the caches of every thread at once.
uint32_t g_generation = 1;

MonitorList& MonitorsOf(ProfilerShimState& state, CounterList list)
{
    return list == kPeriodicCounters ? state.periodicMonitors : state.renderCallMonitors;
}

template <typename Matches>
void DestroyMonitors(ProfilerShimState& state, Matches matches)
{
    for (MonitorList* const monitors : {&state.renderCallMonitors, &state.periodicMonitors})
    {
        // Destroyed entries are left null during the loop and erased after it, since erasing here
        // would invalidate the iteration. No null may remain, because `matches` and the search in
        // GetMonitor dereference the entries.
        for (std::unique_ptr<PerfMonitor>& monitor : *monitors)
        {
            if (!matches(*monitor))
                continue;
            DestroyPerfMonitor(*monitor);
            monitor.reset();
            ++g_generation;
        }
        std::erase(*monitors, nullptr);
    }
}

// A null `doomed` equals no monitor's address, so callers can pass on a failed lookup unchecked.
void DestroyMonitor(ProfilerShimState& state, const PerfMonitor* doomed)
{
    DestroyMonitors(state, [doomed](const PerfMonitor& monitor) { return &monitor == doomed; });
}

PerfMonitor* CreateMonitor(ProfilerShimState& state, CounterList list)
{
    auto* const monitor = new (std::nothrow) PerfMonitor;
    if (monitor == nullptr)
        return nullptr;
    // The list owns the monitor from here on, and the returned pointer only borrows it.
    MonitorsOf(state, list).emplace_back(monitor);
    ++g_generation;

    InitPerfMonitor(*monitor, list);
    // Follows InitPerfMonitor, because AddMonitorCounter looks up the monitor's groups. Requests
    // stand newest first, so the newest win when a group is full: after requests for A, B and C in
    // a group that allows two, a new monitor gets C and B.
    for (const CounterRequest& request : state.counterRequests)
    {
        if (request.list == list)
            AddMonitorCounter(*monitor, request.group, request.counter);
    }
    if (list == kPeriodicCounters)
    {
        monitor->samplingEnabled = state.metricsSampling;
        monitor->periodMs = state.metricsPeriod;
        monitor->frameTiming = state.hostFrameTimeValue;
    }
    return monitor;
}

PerfMonitor* GetMonitor(ProfilerShimState& state, CounterList list, MonitorCache& cache, IfMissing ifMissing)
{
    const bool create = ifMissing == IfMissing::Create;
    // A cached null is a full answer for GiveNull, and spares a search at calls that have no
    // monitor. With Create it is not, as a monitor might now be made.
    if (cache.generation == g_generation && (cache.monitor != nullptr || !create))
        return cache.monitor;

    const SuspendedDriverStates suspended(state.captureOn);
    const uint64_t context = CurrentEglContext();
    const MonitorList& monitors = MonitorsOf(state, list);
    const auto found = std::ranges::find(monitors, context, &PerfMonitor::context);
    PerfMonitor* monitor = found != monitors.end() ? found->get() : nullptr;
    if (monitor == nullptr && create && context != 0 && CallDriver<Entry::kDrvGetContext>() != 0)
        monitor = CreateMonitor(state, list);
    // Reads the generation after CreateMonitor has raised it. A value taken earlier would make
    // this entry stale at once.
    cache = {monitor, g_generation};
    return monitor;
}

// There is one request for a counter, however often it is asked for, so one withdrawal ends it.
void NoteCounterRequest(ProfilerShimState& state, CounterList list, const CounterChange& change)
{
    std::vector<CounterRequest>& requests = state.counterRequests;
    const auto known = std::ranges::find_if(requests, [&](const CounterRequest& candidate) {
        return candidate.list == list && candidate.group == change.group && candidate.counter == change.counter;
    });

    if (known == requests.end())
    {
        if (change.enable)
            requests.insert(requests.begin(), {list, change.group, change.counter});
    }
    else if (change.enable)
    {
        // Asking again for a counter whose removal was put off cancels that removal.
        known->removalDeferred = false;
    }
    else if (list == kRenderCallCounters && IsCaptureArmedOrOn(state))
    {
        // The request stays in the list for now, so a monitor created during the snapshot still
        // gets the counter.
        known->removalDeferred = true;
    }
    else
    {
        requests.erase(known);
    }
}

}  // namespace

PerfMonitor* GetPeriodicMonitor(ProfilerShimState& state, ProfilerThreadState& thread, IfMissing ifMissing)
{
    // With periodic counters off, this gives null without destroying anything, even during a
    // snapshot.
    if (!state.periodic)
        return nullptr;
    if (!state.captureOn)
        return GetMonitor(state, kPeriodicCounters, thread.periodicMonitor, ifMissing);

    // The counters belong to the draws of the snapshot now.
    DestroyPeriodicMonitor(state, thread);
    return nullptr;
}

PerfMonitor* GetRenderCallMonitor(ProfilerShimState& state, ProfilerThreadState& thread, IfMissing ifMissing)
{
    return state.renderCall ? GetMonitor(state, kRenderCallCounters, thread.renderCallMonitor, ifMissing) : nullptr;
}

void DestroyPeriodicMonitor(ProfilerShimState& state, ProfilerThreadState& thread)
{
    // Calls GetMonitor directly, because GetPeriodicMonitor calls this function during a snapshot
    // and the two would recurse without end.
    DestroyMonitor(state, GetMonitor(state, kPeriodicCounters, thread.periodicMonitor, IfMissing::GiveNull));
}

void DestroyRenderCallMonitor(ProfilerShimState& state, ProfilerThreadState& thread)
{
    // state.renderCall must still be set here, or the lookup gives null and the monitor stays.
    DestroyMonitor(state, GetRenderCallMonitor(state, thread, IfMissing::GiveNull));
}

void DestroyMonitorsOfContext(ProfilerShimState& state, uint64_t context)
{
    DestroyMonitors(state, [context](const PerfMonitor& monitor) { return monitor.context == context; });
}

void DestroyAllMonitors(ProfilerShimState& state)
{
    DestroyMonitors(state, [](const PerfMonitor&) { return true; });
}

void RequestCounter(ProfilerShimState& state, CounterList list, const CounterChange& change)
{
    // Only queued, since a monitor's counters can be switched only while its own context is
    // current.
    for (const std::unique_ptr<PerfMonitor>& monitor : MonitorsOf(state, list))
        QueueCounterChange(*monitor, change);

    NoteCounterRequest(state, list, change);
}

bool IsCaptureArmedOrOn(const ProfilerShimState& state)
{
    return state.captureOn || std::ranges::any_of(state.contexts, &ProfilerContextState::captureArmed);
}

}  // namespace ZyvShim
