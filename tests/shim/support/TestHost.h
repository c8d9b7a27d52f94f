// The far end of the shim's socket, with no help from the library's own host.
#pragma once

#include "protocol/ByteReader.h"
#include "protocol/Records.h"
#include "protocol/Tokens.h"
#include "tests/support/WaitFor.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace ZyvTest
{

struct Token
{
    ZyvStream::ZYVSTREAMBuffer frame;
    ZyvStream::ZYVSTREAMHeader header;
    std::vector<uint8_t> payload;

    // The start of the payload. Throws when the payload is shorter.
    template <typename Record>
    Record As() const
    {
        return ZyvStream::ByteReader(payload).Read<Record>().value();
    }
};

// Each returns a connected socket, retrying until the shim listens, or -1 after the deadline or `patience`.
int ConnectOverTcp(std::chrono::milliseconds patience = kDeadline);
int ConnectLocally(pid_t pid);

// A socket that listens on the shim's TCP port, as another process's shim would, or -1.
int ListenOnTheShimsPort();

// A thread of its own keeps reading, so that the shim never waits for it. What cannot be done in time throws,
// which fails the test.
class TestHost
{
public:
    // Connects over TCP to this process's shim and waits, up to `patience`, until it has accepted. The handshake is
    // not kept.
    explicit TestHost(std::chrono::milliseconds patience = kDeadline);

    // Takes over a socket, and sends nothing.
    explicit TestHost(int socket);

    ~TestHost();

    void Send(uint32_t id, uint32_t argument = 0, ZyvStream::Bytes first = {}, ZyvStream::Bytes second = {});
    void SendRaw(ZyvStream::Bytes bytes);

    // These three also wait until the shim has carried the command out.
    void Command(uint32_t id, uint32_t argument = 0, ZyvStream::Bytes first = {}, ZyvStream::Bytes second = {});
    void Set(uint32_t id, uint32_t value);
    void Switch(uint32_t id, uint32_t contextId, bool on = true);

    // Asks for the handshake and returns it. By then the shim has carried out every earlier command, and every
    // token that it sent before has arrived. The handshake ends each context's report period.
    std::vector<Token> Sync();

    // Removes and returns the oldest token with this id, waiting for one.
    Token Take(uint32_t id);

    // Removes and returns every token with this id that the shim has sent so far.
    std::vector<Token> TakeAll(uint32_t id);

    // Whether a token with this id has arrived. For a loop that makes frames until it does.
    bool Has(uint32_t id);

    // Whether the shim ends the connection before the deadline.
    bool WaitForClose();

    // Closes the connection, and waits until the shim has noticed and reset its session.
    void Vanish();

private:
    // Ends the connection and goes on with another. Throws, with the connection as it was, when there is none.
    void Reconnect(int socket);
    // Takes the next handshake, waiting at most that long for it.
    std::optional<std::vector<Token>> AwaitHandshake(std::chrono::milliseconds limit);
    void ReadTokens();
    std::deque<Token>::iterator Find(uint32_t id);

    int m_socket;
    std::mutex m_mutex;  // guards the next two
    std::deque<Token> m_tokens;
    bool m_closed = false;
    std::condition_variable m_changed;
    std::thread m_reader;
};

}  // namespace ZyvTest
