// One of the driver's performance monitors, which counts over windows of time or over single draws.
#pragma once

#include "protocol/Records.h"
#include "shim/runtime/driver/DriverEntryTable.h"
#include "shim/runtime/utils/HeapBlock.h"

#include <ZyvProfiler/WyxMutex.h>

#include <span>
#include <vector>

namespace ZyvShim
{

struct PerfMonitorGroup
{
    GLuint id = 0;
    GLint maxActive = 0;
    std::vector<GLuint> counters;
    std::vector<GLuint> activeCounters;
};

struct CounterChange
{
    uint32_t group;
    uint32_t counter;
    bool enable;
};

// The value of a monitor's `frameTiming` that has frame rates reported.
inline constexpr uint32_t kFrameTimingOn = 1;

// Used under the shim lock. It makes GL calls only while its own context is current.
struct PerfMonitor
{
    ZyvStream::CounterList list = ZyvStream::kPeriodicCounters;
    uint64_t context = 0;
    uint32_t threadId = 0;  // of its creator
    GLuint monitor = 0;

    std::vector<PerfMonitorGroup> groups;
    uint32_t activeTotal = 0;

    // ---- The window. Times are wall-clock microseconds. ----
    bool samplingEnabled = true;
    bool active = false;
    bool resultsPending = false;
    uint32_t periodMs = 0;
    uint64_t windowStart = 0;
    uint64_t windowLength = 0;
    uint32_t windows = 0;

    // Kept and only ever grown, so that steady sampling allocates nothing.
    HeapBlock rawResults;
    HeapBlock records;

    // ---- The frame rate ----
    uint32_t frameTiming = 0;
    uint32_t frames = 0;
    uint64_t lastFrameTime = 0;
    uint64_t framePeriodStart = 0;

    // Render-call monitors only: the capture ended inside the draw that this monitor is measuring.
    bool destroyAfterDraw = false;

    WyxMutex lock{WyxMutexLevel3, 0};    // guards `changes`; nests in the shim lock
    std::vector<CounterChange> changes;  // oldest first

    bool IsContextCurrent() const { return CurrentEglContext() == context; }
};

// Creates the driver's monitor in the current context and learns which counters there are.
void InitPerfMonitor(PerfMonitor& monitor, ZyvStream::CounterList list);

// Deletes the driver's monitor, provided that this is the creating thread and its context is current.
void DestroyPerfMonitor(PerfMonitor& monitor);

void BeginMonitorSample(PerfMonitor& monitor);
void EndMonitorSample(PerfMonitor& monitor);

// ---- Choosing counters (MonitorCounters.cpp). A window never mixes two sets of counters. ----

void AddMonitorCounter(PerfMonitor& monitor, uint32_t group, uint32_t counter);

// For the server thread, on which no context is current.
void QueueCounterChange(PerfMonitor& monitor, const CounterChange& change);

void ApplyCounterChanges(PerfMonitor& monitor);

// Removals stay queued: a snapshot keeps the counters that it began with.
void ApplyCounterAdds(PerfMonitor& monitor);

// ---- Reading (MonitorResults.cpp) ----

// A whole kTokenCounterValue. The payload is kept as bytes because it is not aligned.
struct CounterToken
{
    ZyvStream::ZYVSTREAMHeader header;
    std::array<uint8_t, sizeof(ZyvStream::CounterValue)> payload;
};
static_assert(ZyvStream::HasWireSize<CounterToken>(76));

// A token for each counter of the window that ended last. They are valid until the next read.
std::span<const CounterToken> ReadMonitorResults(PerfMonitor& monitor, uint32_t drawIndex);

}  // namespace ZyvShim
