/*
 * Opens stream sockets to a shim, over loopback TCP or a local socket, and moves whole byte ranges
 * through them. Both connecting functions use Connect and pass the open descriptor to their
 * caller, who ends it with CloseSocket. Sending may block up to the send timeout, while receiving
 * uses non-blocking reads and short waits so that it can look at the stop flag in between.
 */
#include "host/collector/connection/PeerSocket.h"

#include "host/collector/LogTags.h"
#include "host/scope/Logger.h"
#include "protocol/Endpoints.h"
#include "protocol/LocalSocket.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

using namespace CoreUtils;

namespace ZyvProfiler
{
namespace
{

constexpr std::chrono::milliseconds kStopCheckInterval{100};

// Requests are sent with the manager's lock held, so a peer that does not read must not block them for ever.
// This also bounds connect().
constexpr timeval kSendTimeout = {1, 0};

int Connect(int family, const sockaddr* address, socklen_t length)
{
    const int socket = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
    {
        LogError(kConnectionTag, "Failed to create a connection socket.");
        return kNoSocket;
    }
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &kSendTimeout, sizeof(kSendTimeout));
    if (connect(socket, address, length) == 0)
        return socket;
    close(socket);
    return kNoSocket;
}

// After a failed read: waits until another one is worth trying.
void PauseAfterReadError(int socket, int error)
{
    if (error == EINTR)
        return;
    pollfd readable = {socket, POLLIN, 0};
    // With EAGAIN, poll returns as soon as data arrives. Other errors, or a failing poll, sleep
    // the full interval, or the caller's loop would spin.
    if (error != EAGAIN || poll(&readable, 1, kStopCheckInterval.count()) < 0)
        std::this_thread::sleep_for(kStopCheckInterval);
}

}  // namespace

int ConnectToTcpShim()
{
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* addresses = nullptr;
    const std::string port = std::to_string(ZyvStream::kServerPort);
    if (const int error = getaddrinfo("127.0.0.1", port.c_str(), &hints, &addresses))
    {
        LogError(kConnectionTag, "Failed in getaddrinfo (%d).", error);
        return kNoSocket;
    }
    const int socket = Connect(addresses->ai_family, addresses->ai_addr, addresses->ai_addrlen);
    freeaddrinfo(addresses);
    return socket;
}

int ConnectToOwnShim()
{
    const ZyvStream::LocalAddress address;
    const int socket = Connect(AF_UNIX, address.Get(), address.Size());
    // A listener in another process is turned away, and the caller sees the same result as when
    // nobody listens.
    if (socket == kNoSocket || ZyvStream::PeerProcessOf(socket) == getpid())
        return socket;
    close(socket);
    return kNoSocket;
}

bool SendAll(int socket, ZyvStream::Bytes bytes)
{
    while (!bytes.empty())
    {
        const ssize_t sent = send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent > 0)
        {
            bytes = bytes.subspan(static_cast<size_t>(sent));
        }
        else if (sent == 0 || errno != EINTR)
        {
            // Closes just the sending direction, so later sends fail while bytes from the peer can
            // still be read.
            shutdown(socket, SHUT_WR);
            return false;
        }
    }
    return true;
}

bool ReceiveAll(int socket, std::span<uint8_t> bytes, const std::atomic<bool>& stop)
{
    while (!bytes.empty() && !stop)
    {
        const ssize_t received = recv(socket, bytes.data(), bytes.size(), MSG_DONTWAIT);
        if (received > 0)
            bytes = bytes.subspan(static_cast<size_t>(received));
        else if (received == 0 || errno == EPIPE || errno == ECONNRESET)
            break;
        else
            PauseAfterReadError(socket, errno);
    }
    // Judged by what is still missing, so a range filled just as stop is set counts as received.
    return bytes.empty();
}

void CloseSocket(int socket)
{
    shutdown(socket, SHUT_RDWR);
    close(socket);
}

}  // namespace ZyvProfiler
