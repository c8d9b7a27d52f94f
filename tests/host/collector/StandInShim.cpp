// An application's end of the shim's port, in ways that a real shim does not show on demand.
//
// `stand_in_shim silent` accepts one host, as a shim does, and never says who it is. `stand_in_shim unheld` takes a
// connection of its own whose host end no process holds, as one that a host lets go of while another host looks:
// that end is kept in flight, in a message that nobody reads. Each says what it holds, then waits to be ended.
#include "protocol/Endpoints.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string_view>

namespace
{

constexpr int kUsageError = 2;

int Fail(const char* step)
{
    std::perror(step);
    return 1;
}

sockaddr_in ShimAddress()
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(ZyvStream::kServerPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int Listen()
{
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int reuse = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
    const sockaddr_in address = ShimAddress();
    if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 || listen(listener, 1) != 0)
        return -1;
    return listener;
}

int Connect()
{
    const int host = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = ShimAddress();
    return connect(host, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 ? host : -1;
}

uint16_t PortOf(int descriptor, decltype(getsockname) query)
{
    sockaddr_in address = {};
    socklen_t size = sizeof(address);
    return query(descriptor, reinterpret_cast<sockaddr*>(&address), &size) == 0 ? ntohs(address.sin_port) : 0;
}

// The connection from `host`, past any that a real host made first, which are closed.
int AcceptFrom(int listener, int host)
{
    for (;;)
    {
        const int accepted = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (accepted < 0 || PortOf(accepted, getpeername) == PortOf(host, getsockname))
            return accepted;
        close(accepted);
    }
}

// Sends the descriptor over a local connection whose other end never reads it, and closes it here. The pair stays
// open for as long as this process runs.
bool PutInFlight(int descriptor)
{
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return false;
    char byte = 0;
    iovec data = {&byte, sizeof(byte)};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(descriptor))] = {};
    msghdr message = {};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof(control);
    cmsghdr* const header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(descriptor));
    std::memcpy(CMSG_DATA(header), &descriptor, sizeof(descriptor));
    return sendmsg(pair[0], &message, 0) == sizeof(byte) && close(descriptor) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string_view mode = argc == 2 ? argv[1] : "";
    if (mode != "silent" && mode != "unheld")
        return kUsageError;

    const int listener = Listen();
    if (listener < 0)
        return Fail("cannot listen on the shim's port");
    const int host = mode == "unheld" ? Connect() : -1;
    if (mode == "unheld" && host < 0)
        return Fail("cannot connect to itself");
    const int accepted = host < 0 ? accept4(listener, nullptr, nullptr, SOCK_CLOEXEC) : AcceptFrom(listener, host);
    if (accepted < 0)
        return Fail("cannot accept");
    close(listener);  // as a shim does while it serves a host
    if (host >= 0 && !PutInFlight(host))
        return Fail("cannot let go of its host's end");

    std::puts(host < 0 ? "Accepted a host." : "Holds a connection whose host end no process holds.");
    std::fflush(stdout);
    for (;;)
        pause();
}
