#pragma once

#include "protocol/FrameKind.h"
#include "shim/runtime/driver/DriverEntryTable.h"
#include "shim/runtime/state/CaptureFile.h"
#include "shim/runtime/state/ContextScopeState.h"
#include "shim/runtime/state/FlagSet.h"
#include "shim/runtime/state/RenderStateShadow.h"

#include <array>
#include <memory>
#include <optional>

namespace ZyvShim
{

struct ProfilerThreadState;

inline constexpr uint32_t kAllFrameKinds = (1U << ZyvStream::kFrameKindCount) - 1;

// What a context did in one report period.
struct ActivityBlock
{
    Relaxed<uint64_t> drawCount;
    Relaxed<uint32_t> windowSwaps;
    Relaxed<uint32_t> offscreenSwaps;
    Relaxed<uint32_t> frameCount;
    std::array<Relaxed<uint32_t>, ZyvStream::kFrameKindCount> frameKindCounts;

    // The kinds whose wrappers neither came nor went during the period, so that their counts hold every call or
    // none. Needs the shim lock.
    uint32_t steadilyCountedKinds = kAllFrameKinds;
};

// What a context's requested overrides are until a host changes them.
inline constexpr std::initializer_list<Override> kDefaultOverrides = {Override::ProgramOverrides};

// What ends frames until a host chooses, and in place of a choice of nothing: a delimiter mask is never 0.
inline constexpr uint32_t kDefaultFrameDelimiter = ZyvStream::kFrameKindSwapBuffers;

// The record of one EGL context. The Relaxed fields are also used without the shim lock, mostly by the
// thread on which the context is current; the others need the lock.
struct ProfilerContextState
{
    explicit ProfilerContextState(uint64_t eglContext) : handle(eglContext), id(static_cast<uint32_t>(eglContext)) {}

    const uint64_t handle;
    const uint32_t id;      // what tokens call the context
    uint32_t threadId = 0;  // of the last thread that registered it
    const DriverEntryTable* contextTable = nullptr;

    // ---- Lifetime ----
    bool isCurrent = false;
    const ProfilerThreadState* currentOn = nullptr;  // the one thread that may clear isCurrent
    bool destroyPending = false;
    Relaxed<bool> removed;  // out of the list; only a thread's stale cache still names it

    // ---- Overrides ----
    OverrideFlags appliedOverrides;
    OverrideFlags requestedOverrides = kDefaultOverrides;
    RenderStateShadow shadow;
    uint32_t overrideGeneration = 0;  // the shim state's, when the program bindings last followed it
    Relaxed<uint32_t> shareGroup;     // equal in contexts that share programs; 0 when their creation was not seen

    // ---- Frames ----
    ActivityBlock activity;
    ActivityBlock previousActivity;
    Relaxed<bool> activityCounted;  // a delimiter call has been seen since the last report
    Relaxed<uint64_t> lastReportTime;
    Relaxed<uint64_t> delimiterCallTime;

    // The kind of the call in progress when it ends a frame, by the delimiters as it began; else 0. A trace ends its
    // frames by this alone: the driver hears of each end before the call and has it marked after it, and read twice,
    // the delimiters could differ between the two, as the call can begin or end a snapshot and the host can change
    // them meanwhile. So while a snapshot runs a trace keeps its frozen delimiters, and the two count the same frames.
    Relaxed<uint32_t> frameEndingKind;
    Relaxed<uint32_t> autoDelimiterMask{kDefaultFrameDelimiter};  // never 0

    // The choice at the start of the running snapshot, which counts this context's frames by it to its end.
    Relaxed<uint32_t> captureAutoDelimiterMask{kDefaultFrameDelimiter};

    // What ended frames until a session was reset. The application may never make the call that ends them now,
    // so these end one more: the one that withdraws the session's overrides.
    Relaxed<uint32_t> lapsedDelimiters;

    // ---- Counters. A pending flag has the host's setting copied into the periodic monitor. ----
    Relaxed<uint64_t> lastSampleTime;
    bool samplingSwitchPending = true;
    bool framePeriodPending = true;
    bool samplePeriodPending = true;

    // ---- Snapshots ----
    bool captureArmed = false;
    uint64_t captureArmTime = 0;
    Relaxed<bool> capturing;
    uint32_t capturedFrames = 0;
    uint64_t lastCapturedCallTime = 0;  // of its last draw or delimiter call during a capture
    bool captureEndPending = false;
    uint32_t captureFrames = 0;                         // kKeepSnapshotFile, or the file is streamed
    bool perDrawSampling = false;                       // a counter window is open around the draw in progress
    std::unique_ptr<SnapshotFileRecord> captureRecord;  // of the running capture, if this context started it

    // ---- GPU scope; absent when the gpuscope switch is off ----
    std::optional<ContextScopeState> scope;
};

// The context list holds one, and so does each thread that has cached the record.
using ContextReference = std::shared_ptr<ProfilerContextState>;

}  // namespace ZyvShim
