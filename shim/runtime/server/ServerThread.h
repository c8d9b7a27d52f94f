// The thread that serves one profiling host at a time.
#pragma once

#include "shim/runtime/transport/ProfilerServer.h"

#include <chrono>

namespace ZyvShim
{

// A host sends its first command as soon as it has connected. A connection that has not sent a whole one within
// this time is dropped, so that a port scanner or a host that hung in its handshake does not keep the next host
// out. Once it has, a host may stay silent for as long as it likes.
inline constexpr std::chrono::seconds kFirstCommandPatience{3};

// Returns the server, starting it first when there is none. Null when that fails; a later call tries again.
ProfilerServer* StartProfilerServer();

// Ends the thread and frees the server. The caller must not hold the shim lock.
void StopProfilerServer();

}  // namespace ZyvShim
