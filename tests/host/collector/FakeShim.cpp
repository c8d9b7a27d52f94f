/*
 * Plays the process's side of the protocol over real sockets. A factory accepts one host, the test
 * then sends frames or raw bytes, and requests are read back as vectors of words. Waits for input
 * are bounded by a deadline, so a silent host gives an empty result instead of a hanging test.
 */
#include "tests/host/collector/FakeShim.h"

#include "protocol/Endpoints.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <utility>

using namespace ZyvStream;

namespace ZyvTest
{
namespace
{

// A peer that has hung up also counts as readable, so callers must still check what recv returns.
// A time of zero only looks.
bool IsReadable(int socket, std::chrono::milliseconds within = kDeadline)
{
    pollfd readable = {socket, POLLIN, 0};
    return socket >= 0 && poll(&readable, 1, static_cast<int>(within.count())) == 1;
}

// A count of zero succeeds without waiting, as a token without payload is followed by nothing.
bool ReceiveExactly(int socket, void* bytes, size_t count)
{
    return count == 0 || (IsReadable(socket) && recv(socket, bytes, count, MSG_WAITALL) == static_cast<ssize_t>(count));
}

int AcceptOne(const void* address, size_t length)
{
    const auto* const generic = static_cast<const sockaddr*>(address);
    const int listener = socket(generic->sa_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    // Lets a later call bind the same port while connections accepted earlier still use it.
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    const bool pending = bind(listener, generic, static_cast<socklen_t>(length)) == 0 && listen(listener, 1) == 0 &&
                         IsReadable(listener);
    EXPECT_TRUE(pending) << "no host connected";
    const int connection = pending ? accept4(listener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
    close(listener);
    return connection;
}

}  // namespace

FakeShim FakeShim::AcceptTcp()
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(kServerPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return FakeShim(AcceptOne(&address, sizeof(address)));
}

FakeShim FakeShim::AcceptLocal()
{
    return AcceptLocal(getpid());
}

FakeShim FakeShim::AcceptLocal(pid_t hostPid)
{
    const std::string name = "kvrServerGL" + std::to_string(hostPid);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    name.copy(address.sun_path + 1, name.size());
    // The zero byte before the name makes it an abstract one, whose length counts: trailing zeros
    // would belong to the name. For pid 1234 it is 2 + 1 + 15 = 18 bytes.
    return FakeShim(AcceptOne(&address, 2 + 1 + name.size()));
}

FakeShim FakeShim::Pair(int& hostSocket)
{
    int sockets[2] = {-1, -1};
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets), 0);
    hostSocket = sockets[0];
    return FakeShim(sockets[1]);
}

// The source is left with -1, so its destructor does not close the socket that moved.
FakeShim::FakeShim(FakeShim&& other) noexcept : m_socket(std::exchange(other.m_socket, -1)) {}

bool FakeShim::SendRaw(Bytes bytes) const
{
    // Without the flag, writing to a host that has gone would end the test with SIGPIPE.
    return send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

void FakeShim::Identify(uint32_t pid, const std::string& name) const
{
    EXPECT_EQ(Receive(), (Request{kTokenIdentify, 0}));
    Send(IdentificationToken(pid, name));
}

void FakeShim::Close()
{
    if (m_socket >= 0)
        close(std::exchange(m_socket, -1));
}

Request FakeShim::Receive() const
{
    ZYVSTREAMHeader header;
    if (!ReceiveExactly(m_socket, &header, sizeof(header)))
        return {};
    EXPECT_EQ(header.payloadLength % sizeof(uint32_t), 0U);
    Request request = {header.id, header.argument};
    // A payload of 8 bytes gives four words: id, argument and two of payload.
    request.resize(2 + header.payloadLength / sizeof(uint32_t));
    return ReceiveExactly(m_socket, request.data() + 2, (request.size() - 2) * sizeof(uint32_t)) ? request : Request{};
}

Request FakeShim::ReceiveUntil(uint32_t id) const
{
    Request request = Receive();
    while (!request.empty() && request[0] != id)
        request = Receive();
    return request;
}

std::vector<Request> FakeShim::Drain() const
{
    std::vector<Request> requests;
    // A closed connection stays readable and yields empty requests, so the loop ends after the
    // first of these, which remains as the last element.
    while (IsReadable(m_socket, {}) && (requests.empty() || !requests.back().empty()))
        requests.push_back(Receive());
    return requests;
}

bool FakeShim::WaitForHangUp() const
{
    // Bytes still unread are thrown away one by one, each with a deadline of its own, until recv
    // reports the end or an error.
    for (char byte = 0; IsReadable(m_socket);)
    {
        if (recv(m_socket, &byte, 1, 0) <= 0)
            return true;
    }
    return false;
}

}  // namespace ZyvTest
