#include "shim/runtime/server/Listener.h"

#include "protocol/Endpoints.h"
#include "protocol/LocalSocket.h"
#include "shim/runtime/state/ShimLock.h"

#include <ZyvProfiler/OsUtils.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ZyvShim
{

namespace
{

constexpr int kBacklog = 128;

bool BindLocal(const ShimSocket& listener)
{
    const ZyvStream::LocalAddress address;
    return bind(listener.descriptor, address.Get(), address.Size()) == 0;
}

bool BindTcp(const ShimSocket& listener)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(ZyvStream::kServerPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return bind(listener.descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
}

// The local socket is for our own host alone.
bool IsWelcome(const ShimSocket& peer)
{
    if (peer.kind != SocketKind::Local)
        return true;
    const pid_t process = ZyvStream::PeerProcessOf(peer.descriptor);
    if (process == getpid())
        return true;
    WyxOsUtils::LogSystem("Refused a connection from process %d", process);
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
