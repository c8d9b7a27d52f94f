#pragma once

#include "protocol/FrameKind.h"
#include "shim/runtime/state/FlagSet.h"
#include "shim/runtime/state/PerfMonitor.h"
#include "shim/runtime/state/ProfilerContextState.h"
#include "shim/runtime/state/RenderTargetTracking.h"
#include "shim/runtime/utils/Immortal.h"

#include <memory>
#include <vector>

namespace ZyvShim
{

struct ProgramOverrideStore;

enum class ConnectionState : uint32_t
{
    Unknown = 0,  // only as the state that UpdateProfiler saw last
    NeverConnected = 1,
    Connected = 2,
    HostGone = 3,
};

// A counter that the host wants of every monitor of one list, those yet to be made included.
struct CounterRequest
{
    ZyvStream::CounterList list;
    uint32_t group;
    uint32_t counter;
    bool removalDeferred = false;  // until the capture ends
};

using MonitorList = std::vector<std::unique_ptr<PerfMonitor>>;

// The shim's state, one for the process. Everything is written under the shim lock, and read under it unless
// it is Relaxed or fixed at start-up.
struct ProfilerShimState
{
    // ---- Fixed at start-up. Before it and after shutdown every feature is off. ----
    uint32_t level = 0;
    ProfilerGetEntry getEntry = nullptr;
    ProfilerSetEntry setEntry = nullptr;
    bool inProcess = false;  // the host runs inside this process
    bool snapshotEnabled = false;
    bool snapshotSwitch = false;
    bool progOverrides = false;
    bool stdDelim = false;
    bool drawcallDelim = false;
    bool renderCall = false;
    bool periodic = false;
    bool gpuScope = false;
    ProgramOverrideStore* programOverrides = nullptr;

    // ---- Contexts, newest first ----
    std::vector<ContextReference> contexts;
    uint32_t shareGroupCount = 0;
    EGLDisplay currentDisplay = EGL_NO_DISPLAY;

    // ---- The host ----
    ConnectionState lastSeenConnection = ConnectionState::Unknown;
    bool resetNoticePending = true;

    // ---- Hooks ----
    uint32_t installedHooks = 0;
    Relaxed<bool> rehookPending;  // the next delimiter or draw chooses the hooks again

    // ---- Overrides. Requests take effect at a frame end, which copies them into the applied words. ----
    Relaxed<bool> hostOverride;  // until it is set, no wrapper looks at a control or override word
    ControlFlags requestedControl;
    ControlFlags appliedControl;
    bool overridesReceived = false;
    bool overrideDataPending = false;
    Relaxed<uint32_t> overrideGeneration;  // counts the times that a program override came, changed or went

    // ---- Frames ----
    Relaxed<uint32_t> frameDelimiterMask{kDefaultFrameDelimiter};  // never 0
    Relaxed<bool> autoDelimiter{true};
    uint32_t autoDelimiterPeriodMs = 1000;

    // ---- Counters ----
    Relaxed<bool> periodicSamplingRequested;
    Relaxed<uint32_t> samplePeriodMs{250};
    bool metricsSampling = false;
    uint32_t metricsPeriod = 0;
    uint32_t hostFrameTimeValue = 0;
    MonitorList renderCallMonitors;
    MonitorList periodicMonitors;
    std::vector<CounterRequest> counterRequests;  // newest first
    uint32_t drawIndex = 0;                       // of the draws of a snapshot that gave counter values

    // ---- GPU scope ----
    Relaxed<bool> scopeRequested;  // stays set
    Relaxed<bool> traceWanted;
    bool traceChangePending = false;
    uint32_t scopeMode = 0;
    bool dumpScopeData = false;
    bool hostAskedForTrace = false;  // the last start or stop came from a host, whose trace ends when it goes
    bool traceOrphaned = false;      // its host has gone: no host is sent a buffer of it, until one starts its own
    bool silentStop = false;         // the pending stop is the shim's own, which no host has asked for or hears of

    // ---- Snapshots ----
    Relaxed<bool> captureOn;
    ProfilerContextState* captureContext = nullptr;
    uint32_t captureTarget = 0;
    uint32_t captureFrameCount = 1;
    uint32_t frameTimeGateMs = 0;

    // The running snapshot counts its frames from its start, and by the delimiters of then: the host's mask, whether
    // each context chose its own, and each context's choice (its captureAutoDelimiterMask). A host that sets another
    // mask, switches the automatic choice, starts a trace (which renews the choices), resets the session or goes
    // meanwhile changes none of them; what it set takes effect once the snapshot has ended.
    uint64_t lastFrameEndTime = 0;
    Relaxed<uint32_t> captureDelimiterMask{kDefaultFrameDelimiter};  // never 0
    Relaxed<bool> captureAutoDelimiter;
    ZyvStream::SnapshotContextCommand snapshotContextRequest;
    RenderTargetTracking renderTargetTracking;
};

namespace Detail
{
// Static, so that a wrapper reaches a word of it with one load and never finds it missing.
extern __attribute__((visibility("hidden"))) Immortal<ProfilerShimState> g_shimState;
}  // namespace Detail

inline ProfilerShimState& GetProfilerShimState()
{
    return Detail::g_shimState.value;
}

// Puts every field back to its first value, releasing what it owns. No other thread may be inside the shim.
void ResetProfilerShimState();

}  // namespace ZyvShim
