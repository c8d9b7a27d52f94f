// The calls that create, destroy and switch contexts. They keep the shim's records in step with the driver.
#include "shim/intercept/DelimiterCall.h"
#include "shim/intercept/WrapperTable.h"
#include "shim/runtime/ContextList.h"
#include "shim/runtime/capture/StreamRecords.h"
#include "shim/runtime/frames/CounterSampling.h"
#include "shim/runtime/frames/MonitorLists.h"
#include "shim/runtime/state/Hooks.h"
#include "shim/runtime/state/ShimLock.h"
#include "shim/runtime/transport/InProcessHost.h"
#include "shim/runtime/transport/TokenSender.h"

#include <chrono>

namespace ZyvShim
{

using namespace ZyvStream;

namespace
{

constexpr std::chrono::seconds kTraceStartLimit{2};

// So that the trace holds the new context's first frame.
void StartTraceAndWait(const ProfilerShimState& state)
{
    using Clock = std::chrono::steady_clock;
    if (!StartInProcessTrace())
        return;
    const Clock::time_point deadline = Clock::now() + kTraceStartLimit;
    while (!state.traceWanted && Clock::now() < deadline)
        Pause(deadline - Clock::now());
}

void OnContextCreated(ProfilerShimState& state, uint64_t share, uint64_t created)
{
    if (state.inProcess)
        StartTraceAndWait(state);

    // A record under a handle that the driver has just given out is of a context that went unseen, with its
    // display for instance.
    DiscardContextState(state, created);
    const ShimLock lock;
    ProfilerContextState* const context = AddContextState(state, created);
    const ProfilerContextState* const shared = AddContextState(state, share);
    if (context == nullptr)
        return;
    context->shareGroup = shared != nullptr ? shared->shareGroup.Get() : ++state.shareGroupCount;

    // A new context has GL's first stencil references, as a new shadow has; wrappers that are in place now see
    // every later change of them.
    context->shadow.stencilReferencesFollowed = AllWrappersInstalled(state);
}

EGLContext CreateContext(EGLDisplay display, EGLConfig config, EGLContext share, const EGLint* attributes)
{
    ProfilerShimState& state = GetProfilerShimState();
    EGLContext created = ForwardUnlessSkipped<Entry::eglCreateContext>(state, GetProfilerThreadState(), display, config,
                                                                       share, attributes);
    OnContextCreated(state, HandleOf(share), HandleOf(created));
    return created;
}

void DestroyOwnMonitors(ProfilerShimState& state, ProfilerThreadState& thread)
{
    const ShimLock lock;
    DestroyRenderCallMonitor(state, thread);
    DestroyPeriodicMonitor(state, thread);
}

void ForgetContext(ProfilerShimState& state, uint64_t handle)
{
    const ShimLock lock;
    if (const ContextReference context = FindContextState(state, handle))
        SendToken(kTokenContextActivity, context->id, BytesOf(ContextActivity{.handle = handle}));
    RemoveContextState(state, handle);
}

EGLBoolean DestroyContext(EGLDisplay display, EGLContext context)
{
    constexpr Entry kEntry = Entry::eglDestroyContext;
    ProfilerShimState& state = GetProfilerShimState();
    ProfilerThreadState& thread = GetThreadStateForEglCall();
    DestroyOwnMonitors(state, thread);
    ResetThreadCache(thread);

    // Decided once, so that the record and the context go together or not at all.
    if (SkipsAllCalls<kEntry>(state, thread))
        return SkipResult<kEntry>();
    ForgetContext(state, HandleOf(context));
    return Forward<kEntry>(PrimaryDriverTable, display, context);
}

// Ends the frame work of the context that the thread is about to leave, while it is still current.
void LeaveContext(const DelimiterCall& call, EGLDisplay display)
{
    call.Begin();
    call.TakeScreenshotIfDue();
    {
        const ShimLock lock;
        call.state.currentDisplay = display;
        if (!IsCaptureArmedOrOn(call.state))
            DestroyRenderCallMonitor(call.state, call.thread);
    }
    SampleCounters(call.state, call.thread, call.kind, Sampling::Read);
}

void EnterContext(const DelimiterCall& call, EGLContext context)
{
    call.FinishWithoutSampling();
    if (context == EGL_NO_CONTEXT)
        return;
    SampleCounters(call.state, call.thread, call.kind, Sampling::Begin);

    const ShimLock lock;
    if (const ProfilerContextState* const entered = FindCurrentContextState(call.state, call.thread))
        WriteContextRecord(*entered);
}

EGLBoolean MakeCurrent(EGLDisplay display, EGLSurface draw, EGLSurface read, EGLContext context)
{
    constexpr Entry kEntry = Entry::eglMakeCurrent;
    const DelimiterCall before = DelimiterCall::Of<kEntry>(kFrameKindMakeCurrent);
    if (CallDriver<Entry::kDrvGetContext>() != 0)
        LeaveContext(before, display);

    const EGLBoolean result = ForwardUnlessSkipped<kEntry>(before.state, before.thread, display, draw, read, context);

    // The call may have failed or been skipped, so the driver is asked what is current now. The answer can
    // also change which record serves this thread.
    RegisterCurrentContext(before.state);
    EnterContext(DelimiterCall::Of<kEntry>(kFrameKindMakeCurrent), context);
    return result;
}

}  // namespace

void AddContextWrappers(WrapperTable& table)
{
    table.Set<Entry::eglCreateContext>(CreateContext);
    table.Set<Entry::eglDestroyContext>(DestroyContext);
    table.Set<Entry::eglMakeCurrent>(MakeCurrent);
}

}  // namespace ZyvShim
