#pragma once

#include "tests/host/collector/Wire.h"

#include <sys/types.h>

#include <string>

namespace ZyvTest
{

// A host's token as its id, its argument and its payload's words. Empty when none came.
using Request = std::vector<uint32_t>;

// The shim's end of a connection, scripted by the test.
class FakeShim
{
public:
    // Each listens, waits for the host and stops listening, as the shim does.
    static FakeShim AcceptTcp();
    static FakeShim AcceptLocal();
    static FakeShim AcceptLocal(pid_t hostPid);
    // A connection without a listener. The caller owns `hostSocket`.
    static FakeShim Pair(int& hostSocket);

    FakeShim(FakeShim&& other) noexcept;
    ~FakeShim() { Close(); }

    bool SendRaw(ZyvStream::Bytes bytes) const;
    bool Send(ZyvStream::Bytes token) const { return SendRaw(MakeFrame(token)); }
    // Answers the host's first request.
    void Identify(uint32_t pid, const std::string& name) const;
    void Close();

    // Waits for the next one.
    Request Receive() const;
    // Passes over the others.
    Request ReceiveUntil(uint32_t id) const;
    // All that have been sent so far.
    std::vector<Request> Drain() const;
    bool WaitForHangUp() const;

private:
    explicit FakeShim(int socket) : m_socket(socket) {}

    int m_socket;
};

}  // namespace ZyvTest
