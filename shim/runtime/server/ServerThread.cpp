#include "shim/runtime/server/ServerThread.h"

#include "shim/runtime/capture/ScopeCapture.h"
#include "shim/runtime/capture/Snapshot.h"
#include "shim/runtime/server/Commands.h"
#include "shim/runtime/server/Listener.h"
#include "shim/runtime/server/SessionReset.h"
#include "shim/runtime/state/ShimLock.h"
#include "shim/runtime/utils/HeapBlock.h"
#include "shim/runtime/utils/Threads.h"

#include <ZyvProfiler/OsUtils.h>

#include <utility>

namespace ZyvShim
{

namespace
{

// The largest commands carry shader sources. More than this would only eat the application's memory.
constexpr uint32_t kMaxPayloadLength = 64U << 20;

// False when the connection has to end, as it does when the whole token has not arrived by the deadline.
bool ServeOneToken(const ProfilerServer& server, const ShimSocket& client, HeapBlock& receiveBuffer, Deadline deadline)
{
    ZyvStream::ZYVSTREAMHeader header;
    if (!ReceiveBytes(client, {reinterpret_cast<uint8_t*>(&header), sizeof(header)}, server.running, deadline))
        return false;
    if (!IsCommandFamily(header.id))
        return false;
    if (header.payloadLength > kMaxPayloadLength || !receiveBuffer.Reserve(header.payloadLength))
        return false;

    const std::span<uint8_t> payload(receiveBuffer.Data(), header.payloadLength);
    if (!ReceiveBytes(client, payload, server.running, deadline))
        return false;
    DispatchCommand(GetProfilerShimState(), header, payload);
    return true;
}

void ServeHost(ProfilerServer& server, const ShimSocket& client)
{
    {
        const ShimLock lock;
        server.client = &client;
        server.connectionState = ConnectionState::Connected;
    }

    HeapBlock receiveBuffer;
    Deadline due = std::chrono::steady_clock::now() + kFirstCommandPatience;  // for the first command alone
    while (server.running && ServeOneToken(server, client, receiveBuffer, std::exchange(due, kNoDeadline)))
    {
    }

    const ShimLock lock;
    server.client = nullptr;
    server.connectionState = ConnectionState::HostGone;
    ResetProfilerSession(GetProfilerShimState());
    AbandonCapture(GetProfilerShimState());
    EndTraceOfGoneHost(GetProfilerShimState());
    Disconnect(client);
}

// False when there is no socket to be had, which no retry will mend.
bool ServeNextHost(ProfilerServer& server)
{
    ShimSocket listener(server.kind);
    if (!OpenServerSocket(listener))
    {
        WyxOsUtils::LogSystem("Could not create Profiler listener thread");
        return false;
    }

    const std::optional<ShimSocket> client = AcceptOneHost(std::move(listener), server.running);
    if (!client)
        return true;
    if (!SetTimeouts(*client))
        return false;
    ServeHost(server, *client);
    return true;
}

void* RunProfilerServer(void* record)
{
    auto& server = *static_cast<ProfilerServer*>(record);
    while (ServeNextHost(server) && server.running)
    {
        Pause();
        if (!server.running)
            break;
    }
    server.running = false;
    return nullptr;
}

}  // namespace

ProfilerServer* StartProfilerServer()
{
    const ShimLock lock;
    if (ProfilerServer* const running = FindProfilerServer())
        return running;

    std::unique_ptr<ProfilerServer> server(new (std::nothrow) ProfilerServer);
    if (!server)
        return nullptr;
    server->kind = GetProfilerShimState().inProcess ? SocketKind::Local : SocketKind::Tcp;
    const std::optional<pthread_t> thread = StartThread(RunProfilerServer, server.get());
    if (!thread)
        return nullptr;
    server->thread = *thread;
    ExchangeProfilerServer(server.get());
    return server.release();
}

void StopProfilerServer()
{
    std::unique_ptr<ProfilerServer> server;
    {
        const ShimLock lock;
        server.reset(ExchangeProfilerServer(nullptr));
        if (!server)
            return;
        server->running = false;
        if (server->client != nullptr)
            Disconnect(*server->client);
        ShimSync().Post();
    }
    pthread_join(server->thread, nullptr);
}

}  // namespace ZyvShim
