// The sockets of the profiler server.
#pragma once

#include "protocol/ByteReader.h"
#include "shim/runtime/utils/Relaxed.h"

#include <sys/types.h>
#include <sys/uio.h>

#include <chrono>
#include <utility>

namespace ZyvShim
{

enum class SocketKind : uint32_t
{
    Tcp = 0,
    Local = 1,  // an abstract Unix-domain socket, for the host inside this process
};

// Owns a descriptor.
struct ShimSocket
{
    explicit ShimSocket(SocketKind socketKind, int openDescriptor = -1) : descriptor(openDescriptor), kind(socketKind)
    {
    }
    ShimSocket(ShimSocket&& other) noexcept : descriptor(std::exchange(other.descriptor, -1)), kind(other.kind) {}
    ~ShimSocket();

    int descriptor;
    SocketKind kind;
};

// Opens a non-blocking stream socket that may reuse its address.
bool OpenServerSocket(ShimSocket& socket);

// Makes reads and writes come back once a second, so that they can be given up.
bool SetTimeouts(const ShimSocket& socket);

// Ends the connection: whoever reads or writes the socket fails at once.
void Disconnect(const ShimSocket& socket);

using Deadline = std::chrono::steady_clock::time_point;
inline constexpr Deadline kNoDeadline = Deadline::max();

// Fills `buffer`. False when the peer closes, a read fails, `running` is cleared meanwhile (seen when a read comes
// back empty, which the time-outs make happen at least once a second), or the deadline passes first (seen after
// every read).
bool ReceiveBytes(const ShimSocket& socket, std::span<uint8_t> buffer, const Relaxed<bool>& running,
                  Deadline deadline = kNoDeadline);

// Sends the pieces in order, using up `pieces`. False when a write fails or the peer has stopped reading.
bool SendAll(const ShimSocket& socket, std::span<iovec> pieces);

}  // namespace ZyvShim
