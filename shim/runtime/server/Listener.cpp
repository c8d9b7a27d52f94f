#include "shim/runtime/server/Listener.h"

#include "protocol/Endpoints.h"
#include "shim/runtime/ShimLock.h"

#include <ZyvProfiler/OsUtils.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>

namespace ZyvShim
{

namespace
{

constexpr int kBacklog = 128;
constexpr size_t kServerNameSize = 64;

size_t FormatServerName(char* buffer)
{
    return std::snprintf(buffer, kServerNameSize, "%s%d", ZyvStream::kServerName, getpid());
}

bool BindLocal(const ShimSocket& listener)
{
    // A leading zero byte makes the name abstract. Its terminator is no part of it.
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const size_t size = offsetof(sockaddr_un, sun_path) + 1 + FormatServerName(address.sun_path + 1);
    return bind(listener.descriptor, reinterpret_cast<sockaddr*>(&address), size) == 0;
}

bool BindTcp(const ShimSocket& listener)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(ZyvStream::kServerPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return bind(listener.descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
}

// Any process can connect to an abstract name, but this one is meant for our own host.
bool IsWelcome(const ShimSocket& peer)
{
    if (peer.kind != SocketKind::Local)
        return true;
    ucred credentials = {};
    socklen_t size = sizeof(credentials);
    if (getsockopt(peer.descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && credentials.pid == getpid())
        return true;
    WyxOsUtils::LogSystem("Refused a connection from process %d", credentials.pid);
    return false;
}

}  // namespace

std::optional<ShimSocket> AcceptOneHost(ShimSocket listener, const Relaxed<bool>& running)
{
    const bool bound = listener.kind == SocketKind::Local ? BindLocal(listener) : BindTcp(listener);
    if (!bound || !running || listen(listener.descriptor, kBacklog) != 0)
        return std::nullopt;

    while (running)
    {
        ShimSocket peer(listener.kind, accept4(listener.descriptor, nullptr, nullptr, SOCK_CLOEXEC));
        if (peer.descriptor < 0)
            Pause();
        else if (IsWelcome(peer))
            return peer;
    }
    return std::nullopt;
}

}  // namespace ZyvShim
