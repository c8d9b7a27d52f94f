#include "shim/runtime/server/Handshake.h"

#include "platform/android/Device.h"
#include "shim/runtime/frames/FrameStatistics.h"
#include "shim/runtime/state/ShimLock.h"
#include "shim/runtime/transport/ProfilerServer.h"
#include "shim/runtime/transport/TokenSender.h"

#include <ZyvProfiler/OsUtils.h>

namespace ZyvShim
{

using namespace ZyvStream;

namespace
{

void SendProcessRecords(const ProfilerServer& server, uint32_t pid)
{
    ProcessName name = {.pid = pid};
    SetText(name.name, ZyvPlatform::ProgramName());
    SendToken(kTokenProcessName, pid, BytesOf(name));

    SendToken(kTokenVersions, pid, BytesOf(Versions()));

    ProcessIdentification process = {.pid = pid};
    SetText(process.name, ZyvPlatform::ProgramName());
    SetText(process.renderer, server.renderer);
    SendToken(kTokenProcessInfo, pid, BytesOf(process));

    SendToken(kTokenCapabilities, pid, BytesOf(Capabilities()));
}

const char* DisplayText(EGLDisplay display, EGLint name, const char* fallback)
{
    const char* const text = display != EGL_NO_DISPLAY ? CallDriver<Entry::eglQueryString>(display, name) : nullptr;
    return text != nullptr ? text : fallback;
}

void SendGLInfo(EGLDisplay display, uint32_t pid)
{
    GLInfo info = {.pid = pid};
    SetText(info.vendor, DisplayText(display, EGL_VENDOR, "Torvane Technologies Inc"));
    SetText(info.version, DisplayText(display, EGL_VERSION, "1.5"));
    SetText(info.description, "WYX with Profiler shim layer");
    SendToken(kTokenGLInfo, 1, BytesOf(info));
}

void SendContextRecords(const ProfilerShimState& state, ProfilerContextState& context, uint32_t pid)
{
    const ContextInfo info = {.contextId = context.id,
                              .pid = pid,
                              .threadId = context.threadId,
                              .handleLow = context.id,
                              .handle = context.handle};
    SendToken(kTokenContextInfo, context.id, BytesOf(info));

    context.lastReportTime = 0;
    ReportContextActivity(state, nullptr, context, Report::WhenDue);
}

}  // namespace

void SendHandshake(ProfilerShimState& state)
{
    const ShimLock lock;
    const ProfilerServer* const server = FindProfilerServer();
    if (server == nullptr)
        return;

    const uint32_t pid = VexoOsUtils::GetProcessID();
    SendProcessRecords(*server, pid);
    SendGLInfo(state.currentDisplay, pid);
    for (const ContextReference& context : state.contexts)
        SendContextRecords(state, *context, pid);
    SendToken(kTokenSnapshotSupport, pid, BytesOf(uint32_t{state.snapshotEnabled}));
}

}  // namespace ZyvShim
