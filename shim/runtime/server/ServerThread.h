// The thread that serves one profiling host at a time.
#pragma once

#include "shim/runtime/transport/ProfilerServer.h"

namespace ZyvShim
{

// Returns the server, starting it first when there is none. Null when that fails; a later call tries again.
ProfilerServer* StartProfilerServer();

// Ends the thread and frees the server. The caller must not hold the shim lock.
void StopProfilerServer();

}  // namespace ZyvShim
