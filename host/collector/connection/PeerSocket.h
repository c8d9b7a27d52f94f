// The host's end of a socket to a shim.
#pragma once

#include "protocol/ByteReader.h"

#include <atomic>
#include <span>

namespace ZyvProfiler
{

inline constexpr int kNoSocket = -1;

// Each gives a connected socket, or kNoSocket when no shim is listening.
int ConnectToTcpShim();
int ConnectToOwnShim();

// False when the peer has gone or has stopped reading; nothing more is sent then, as a token may be cut off.
bool SendAll(int socket, ZyvStream::Bytes bytes);

// False when the stream ends first, or within 100 ms of `stop` being set.
bool ReceiveAll(int socket, std::span<uint8_t> bytes, const std::atomic<bool>& stop);

void CloseSocket(int socket);

}  // namespace ZyvProfiler
