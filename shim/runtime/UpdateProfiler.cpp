// What the shim does at each EGL call, whichever wrappers are installed.
#include <ZyvProfiler/ShimEntryPoints.h>

#include "shim/runtime/ContextList.h"
#include "shim/runtime/overrides/DriverOptions.h"
#include "shim/runtime/overrides/RenderOverrides.h"
#include "shim/runtime/overrides/RenderStateSaving.h"
#include "shim/runtime/server/ServerThread.h"
#include "shim/runtime/state/CurrentContext.h"
#include "shim/runtime/state/ShimLock.h"

#include <utility>

namespace ZyvShim
{

namespace
{

// There is no renderer text until some context is current.
void NoteRenderer(ProfilerServer& server)
{
    if (server.rendererSet)
        return;
    // Asked again at each update until the driver gives a text; rendererSet then ends the queries
    // for this server.
    const GLubyte* const renderer = CallDriver<Entry::glGetString>(GL_RENDERER);
    if (renderer == nullptr)
        return;
    ZyvStream::SetText(server.renderer, reinterpret_cast<const char*>(renderer));
    server.rendererSet = true;
}

void OnFirstUpdate(ProfilerContextState* context)
{
    CallDriver<Entry::kDrvHooksChanged>();
    if (context != nullptr)
        SaveRenderState(context->shadow);
}

// Undoes what the host had forced on the current context. ApplyPending and the two state flags are
// set just when something was forced, while the override options are reset for any current
// context.
void OnHostGone(ProfilerShimState& state, ProfilerContextState* context)
{
    if (context != nullptr)
    {
        if (context->shadow.forced)
        {
            context->requestedOverrides.Set(Override::ApplyPending);
            state.hostOverride = true;
            state.rehookPending = true;
            RestoreRenderState(context->shadow);
        }
        ResetOverrideOptions(context->appliedOverrides);
    }
    // Sent whether or not a context is current.
    CallDriver<Entry::kDrvControlBit3>(1U);
}

void FollowConnection(ProfilerShimState& state, ConnectionState connection)
{
    // The new value is stored before anything acts on it, so a change is handled once and updates
    // without a change end here.
    const ConnectionState previous = std::exchange(state.lastSeenConnection, connection);
    if (connection == previous)
        return;

    ProfilerContextState* const context = FindCurrentContextState(state, GetThreadStateForEglCall());
    // The two checks are separate on purpose of order: going straight from Unknown to HostGone
    // runs both handlers, and the render state is saved before it could be restored.
    if (previous == ConnectionState::Unknown)
        OnFirstUpdate(context);
    if (connection == ConnectionState::HostGone)
        OnHostGone(state, context);
}

}  // namespace

}  // namespace ZyvShim

using namespace ZyvShim;

void UpdateProfiler(uint32_t eglCallId)
{
    const ShimLock lock;
    // When the driver takes options, eglInitialize does nothing else: no context is registered and
    // no server is started. Without that service it is treated like any other call.
    if (eglCallId == IdOf(Entry::eglInitialize) && DriverOffers<Entry::kDrvSetOption>())
    {
        SetStartupOptions();
        return;
    }

    ProfilerShimState& state = GetProfilerShimState();
    if (eglCallId != IdOf(Entry::eglMakeCurrent))
        RegisterCurrentContext(state);

    // Comes after the registration, so that FollowConnection finds the record of the context that
    // is current now.
    if (ProfilerServer* const server = StartProfilerServer())
    {
        NoteRenderer(*server);
        FollowConnection(state, server->connectionState);
    }
}
