// The two monitors that each context can have, and the counters that the host wants of them.
// Everything here needs the shim lock, and a monitor may be used only while it stays held.
#pragma once

#include "shim/runtime/state/ProfilerShimState.h"
#include "shim/runtime/state/ProfilerThreadState.h"

namespace ZyvShim
{

enum class IfMissing
{
    GiveNull,
    Create,
};

// The current context's monitor, or null. Asking for the periodic one during a snapshot destroys it.
PerfMonitor* GetPeriodicMonitor(ProfilerShimState& state, ProfilerThreadState& thread, IfMissing ifMissing);
PerfMonitor* GetRenderCallMonitor(ProfilerShimState& state, ProfilerThreadState& thread, IfMissing ifMissing);

// Each destroys the current context's monitor, if it has one.
void DestroyPeriodicMonitor(ProfilerShimState& state, ProfilerThreadState& thread);
void DestroyRenderCallMonitor(ProfilerShimState& state, ProfilerThreadState& thread);

void DestroyMonitorsOfContext(ProfilerShimState& state, uint64_t context);
void DestroyAllMonitors(ProfilerShimState& state);

// Switches a counter in every monitor of the list, present and future.
void RequestCounter(ProfilerShimState& state, ZyvStream::CounterList list, const CounterChange& change);

// Whether a snapshot is running or about to, so that render-call monitors and their counters are needed.
bool IsCaptureArmedOrOn(const ProfilerShimState& state);

}  // namespace ZyvShim
