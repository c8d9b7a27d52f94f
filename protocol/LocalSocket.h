// The socket between a shim and the host inside the same process.
#pragma once

#include "protocol/Endpoints.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>

namespace ZyvStream
{

inline constexpr size_t kServerNameSize = 64;

// Writes the name of this process's socket into kServerNameSize bytes, and returns its length.
inline int FormatServerName(char* buffer)
{
    return std::snprintf(buffer, kServerNameSize, "%s%d", kServerName, getpid());
}

// Where the shim of this process listens.
class LocalAddress
{
public:
    LocalAddress()
    {
        // A leading zero byte makes the name abstract. Its terminator is no part of it.
        const int nameLength = FormatServerName(m_address.sun_path + 1);
        m_size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + nameLength);
    }

    const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&m_address); }
    socklen_t Size() const { return m_size; }

private:
    sockaddr_un m_address = {AF_UNIX, {}};
    socklen_t m_size = 0;
};

// Any process can bind an abstract name or connect to one, so each side checks the other. 0 when it is not known.
inline pid_t PeerProcessOf(int socket)
{
    ucred peer = {};
    socklen_t size = sizeof(peer);
    return getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 ? peer.pid : 0;
}

}  // namespace ZyvStream
