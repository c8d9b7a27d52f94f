/*
 * Plays the host at the other end of the shim's socket. Test threads send commands directly, while
 * a reader thread splits the incoming stream into tokens and queues them under a mutex, waking
 * whoever waits. Synchronizing rests on the handshake: a request for it goes out after the
 * commands, and its arrival shows that they have been handled. Waits end at a deadline or when the
 * connection closes, and most turn a missing answer into an exception.
 */
#include "tests/shim/support/TestHost.h"

#include "protocol/Endpoints.h"
#include "tests/support/WaitFor.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace ZyvTest
{

using namespace ZyvStream;

namespace
{

sockaddr_in ShimAddress()
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(kServerPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int Connect(const sockaddr* address, socklen_t size, std::chrono::milliseconds patience = kDeadline)
{
    int descriptor = -1;
    const bool connected = WaitFor(
        [&] {
            // Each attempt gets a new socket, because the state of one whose connect failed is
            // unspecified.
            descriptor = socket(address->sa_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (connect(descriptor, address, size) == 0)
                return true;
            close(descriptor);
            return false;
        },
        patience);
    return connected ? descriptor : -1;
}

bool Receive(int socket, void* buffer, size_t size)
{
    auto* next = static_cast<uint8_t*>(buffer);
    // A stream may deliver fewer bytes than asked for, so this goes on until the buffer is full. A
    // size of 0 succeeds without reading, which tokens with no payload need.
    for (uint8_t* const end = next + size; next != end;)
    {
        const ssize_t received = recv(socket, next, end - next, 0);
        if (received > 0)
            next += received;
        else if (received == 0 || errno != EINTR)
            return false;
    }
    return true;
}

void Require(bool condition, const std::string& what)
{
    if (!condition)
        throw std::runtime_error("test host: " + what);
}

}  // namespace

int ConnectOverTcp(std::chrono::milliseconds patience)
{
    const sockaddr_in address = ShimAddress();
    const int descriptor = Connect(reinterpret_cast<const sockaddr*>(&address), sizeof(address), patience);
    const int on = 1;
    // Header and payload go out as separate small sends, which the kernel could otherwise hold
    // back until earlier data is acknowledged. With a descriptor of -1 this merely fails, and the
    // caller still gets the -1.
    setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    return descriptor;
}

int ListenOnTheShimsPort()
{
    const sockaddr_in address = ShimAddress();
    const int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    // Lets the bind succeed while old connections on the port are still in their closing wait.
    setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    if (bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
        listen(descriptor, 1) == 0)
        return descriptor;
    close(descriptor);
    return -1;
}

int ConnectLocally(pid_t pid)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // The first path byte stays 0, which puts the name in Linux's abstract namespace, with no file
    // behind it. The address length must then count exactly that byte and the name, since trailing
    // zeros would become part of the name.
    const size_t length = (kServerName + std::to_string(pid)).copy(address.sun_path + 1, sizeof(address.sun_path) - 1);
    return Connect(reinterpret_cast<sockaddr*>(&address), offsetof(sockaddr_un, sun_path) + 1 + length);
}

// Where runs or programs share the machine's network, another process's shim may hold the port for a while and
// answer in place of ours, which takes the port once it is free. So this host hangs up on a stranger, and on a shim
// that is busy with a host of its own, until it meets ours.
TestHost::TestHost(std::chrono::milliseconds patience) : TestHost(ConnectOverTcp(patience))
{
    constexpr std::chrono::milliseconds kPatienceWithAStranger{500};
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;)
    {
        Send(kTokenIdentify);
        const std::optional<std::vector<Token>> handshake = AwaitHandshake(kPatienceWithAStranger);
        // The handshake's last token carries the process id of the shim that answered, which tells
        // ours from a stranger's.
        if (handshake && handshake->back().header.argument == static_cast<uint32_t>(getpid()))
            return;
        Require(std::chrono::steady_clock::now() < deadline, "the shim of another process holds the port");
        Reconnect(ConnectOverTcp(patience));
    }
}

// It throws before it touches the connection: thrown out of the constructor's body, which comes after the constructor
// that it delegates to, it leaves an object that is still destroyed.
void TestHost::Reconnect(int socket)
{
    Require(socket >= 0, "the shim does not listen");
    // The shutdown wakes the reader from a blocking receive, so the join can finish. Closing waits
    // for the join, or the reader might use a descriptor number that has been given out again.
    shutdown(m_socket, SHUT_RDWR);
    m_reader.join();
    close(m_socket);
    {
        const std::lock_guard guard(m_mutex);
        // Tokens from the previous shim must not be taken for answers from the next one.
        m_tokens.clear();
        m_closed = false;
    }
    m_socket = socket;
    m_reader = std::thread(&TestHost::ReadTokens, this);
}

TestHost::TestHost(int socket) : m_socket(socket)
{
    // Checked before the thread starts, so a throw here leaves nothing to join.
    Require(socket >= 0, "the shim does not listen");
    m_reader = std::thread(&TestHost::ReadTokens, this);
}

TestHost::~TestHost()
{
    shutdown(m_socket, SHUT_RDWR);
    m_reader.join();
    close(m_socket);
}

void TestHost::ReadTokens()
{
    for (bool open = true; open;)
    {
        // Or the shim's next small write waits for our delayed acknowledgement.
        const int on = 1;
        setsockopt(m_socket, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof(on));

        Token token;
        // A frame holds exactly one token, so its byte count has to equal header plus payload. A
        // wrong magic or count ends the reading just as a closed connection does.
        open = Receive(m_socket, &token.frame, sizeof(token.frame)) && token.frame.magic == kFrameMagic &&
               Receive(m_socket, &token.header, sizeof(token.header)) &&
               token.frame.byteCount == sizeof(token.header) + token.header.payloadLength;
        // After a failed read the header may hold no valid length, so it is not used.
        token.payload.resize(open ? token.header.payloadLength : 0);
        open = open && Receive(m_socket, token.payload.data(), token.payload.size());

        // Taken only once the token is complete, so a slow sender never blocks a test that looks
        // at the queue.
        const std::lock_guard guard(m_mutex);
        if (open)
            m_tokens.push_back(std::move(token));
        m_closed = !open;
        m_changed.notify_all();
    }
}

void TestHost::SendRaw(Bytes bytes)
{
    // A partial send counts as a failure. MSG_NOSIGNAL turns a closed connection into an error
    // here instead of a signal that would end the test process.
    Require(bytes.empty() || send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) == std::ssize(bytes),
            "a send failed");
}

void TestHost::Send(uint32_t id, uint32_t argument, Bytes first, Bytes second)
{
    // The length covers both parts, so the receiver sees one payload: parts of 4 and 8 bytes are
    // announced as 12. Unlike incoming tokens, these have no frame in front.
    SendRaw(BytesOf(ZYVSTREAMHeader{id, static_cast<uint32_t>(first.size() + second.size()), argument}));
    SendRaw(first);
    SendRaw(second);
}

void TestHost::Command(uint32_t id, uint32_t argument, Bytes first, Bytes second)
{
    Send(id, argument, first, second);
    Sync();
}

void TestHost::Set(uint32_t id, uint32_t value)
{
    Command(id, 0, BytesOf(Setting{.value = value}));
}

void TestHost::Switch(uint32_t id, uint32_t contextId, bool on)
{
    // One token reads its second word, the others their first.
    const uint32_t words[] = {on, on};
    Command(id, contextId, BytesOf(words));
}

// The caller must hold m_mutex, and keep it for as long as it uses the iterator.
std::deque<Token>::iterator TestHost::Find(uint32_t id)
{
    return std::find_if(m_tokens.begin(), m_tokens.end(), [id](const Token& token) { return token.header.id == id; });
}

std::vector<Token> TestHost::Sync()
{
    Send(kTokenIdentify);
    std::optional<std::vector<Token>> handshake = AwaitHandshake(kDeadline);
    Require(handshake.has_value(), "no handshake came");
    return std::move(*handshake);
}

std::optional<std::vector<Token>> TestHost::AwaitHandshake(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    // Closing also ends the wait, so a lost connection does not use up the whole limit. The token
    // is looked for again afterwards, since it may have arrived before the close.
    m_changed.wait_for(lock, limit, [&] { return m_closed || Find(kTokenSnapshotSupport) != m_tokens.end(); });
    if (Find(kTokenSnapshotSupport) == m_tokens.end())
        return std::nullopt;

    const auto first = Find(kTokenProcessName);
    const auto last = Find(kTokenSnapshotSupport) + 1;
    std::vector<Token> handshake(first, last);
    // Everything from the first to the last handshake token goes, while tokens queued before it
    // stay for Take.
    m_tokens.erase(first, last);
    return handshake;
}

Token TestHost::Take(uint32_t id)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, kDeadline, [&] { return m_closed || Find(id) != m_tokens.end(); });
    const auto found = Find(id);
    // Decides by the token and not by the connection, so one that arrived before the close is
    // still returned.
    Require(found != m_tokens.end(), "token " + std::to_string(id) + " did not come");
    Token token = std::move(*found);
    m_tokens.erase(found);
    return token;
}

std::vector<Token> TestHost::TakeAll(uint32_t id)
{
    // The sync brings in whatever the shim sent earlier. After it, Take finds its token at once,
    // because Has has just seen it.
    Sync();
    std::vector<Token> tokens;
    while (Has(id))
        tokens.push_back(Take(id));
    return tokens;
}

bool TestHost::Has(uint32_t id)
{
    const std::lock_guard guard(m_mutex);
    return Find(id) != m_tokens.end();
}

bool TestHost::WaitForClose()
{
    std::unique_lock lock(m_mutex);
    // Also true when the reader gave up on a malformed frame, since both set the same flag.
    return m_changed.wait_for(lock, kDeadline, [&] { return m_closed; });
}

// Ends only the sending side, so the reader can still receive until the shim closes. The
// descriptor itself stays open for the destructor.
void TestHost::Vanish()
{
    // The shim closes its end when it has reset the session, and not before.
    shutdown(m_socket, SHUT_WR);
    Require(WaitForClose(), "the shim kept the connection");
}

}  // namespace ZyvTest
