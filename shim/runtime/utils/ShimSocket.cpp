#include "shim/runtime/utils/ShimSocket.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace ZyvShim
{

namespace
{

constexpr timeval kTimeout = {.tv_sec = 1, .tv_usec = 0};

// Application threads send, so a host that takes nothing for this long is given up.
constexpr std::chrono::seconds kSendPatience{3};

bool CanRetry()
{
    return errno == EAGAIN || errno == EINTR;
}

void SkipSent(std::span<iovec>& pieces, size_t sent)
{
    while (!pieces.empty() && sent >= pieces.front().iov_len)
    {
        sent -= pieces.front().iov_len;
        pieces = pieces.subspan(1);
    }
    if (pieces.empty())
        return;
    pieces.front().iov_base = static_cast<uint8_t*>(pieces.front().iov_base) + sent;
    pieces.front().iov_len -= sent;
}

}  // namespace

ShimSocket::~ShimSocket()
{
    if (descriptor >= 0)
        close(descriptor);
}

bool OpenServerSocket(ShimSocket& socket)
{
    const int family = socket.kind == SocketKind::Local ? AF_UNIX : AF_INET;
    ShimSocket opened(socket.kind, ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    const int on = 1;
    if (opened.descriptor < 0 || setsockopt(opened.descriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) != 0)
        return false;
    std::swap(socket.descriptor, opened.descriptor);
    return true;
}

bool SetTimeouts(const ShimSocket& socket)
{
    return setsockopt(socket.descriptor, SOL_SOCKET, SO_RCVTIMEO, &kTimeout, sizeof(kTimeout)) == 0 &&
           setsockopt(socket.descriptor, SOL_SOCKET, SO_SNDTIMEO, &kTimeout, sizeof(kTimeout)) == 0;
}

void Disconnect(const ShimSocket& socket)
{
    shutdown(socket.descriptor, SHUT_RDWR);
}

bool ReceiveBytes(const ShimSocket& socket, std::span<uint8_t> buffer, const Relaxed<bool>& running, Deadline deadline)
{
    while (!buffer.empty())
    {
        const ssize_t received = recv(socket.descriptor, buffer.data(), buffer.size(), 0);
        if (received > 0)
            buffer = buffer.subspan(received);
        else if (received == 0 || !CanRetry() || !running)
            return false;
        // Also after a byte has come: a peer that trickles cannot put the deadline off.
        if (!buffer.empty() && std::chrono::steady_clock::now() >= deadline)
            return false;
    }
    return true;
}

bool SendAll(const ShimSocket& socket, std::span<iovec> pieces)
{
    using Clock = std::chrono::steady_clock;
    Clock::time_point lastProgress = Clock::now();
    while (!pieces.empty())
    {
        msghdr message = {};
        message.msg_iov = pieces.data();
        message.msg_iovlen = pieces.size();
        const ssize_t sent = sendmsg(socket.descriptor, &message, MSG_NOSIGNAL);
        if (sent >= 0)
        {
            SkipSent(pieces, sent);
            lastProgress = Clock::now();
        }
        else if (!CanRetry() || Clock::now() - lastProgress >= kSendPatience)
        {
            return false;
        }
    }
    return true;
}

}  // namespace ZyvShim
