// The thread that serves one profiling host at a time.
#pragma once

#include "protocol/Records.h"
#include "shim/runtime/state/ProfilerShimState.h"
#include "shim/runtime/utils/ShimSocket.h"

#include <pthread.h>

namespace ZyvShim
{

// Written under the shim lock, and read under it unless Relaxed.
struct ProfilerServer
{
    SocketKind kind = SocketKind::Tcp;
    pthread_t thread = {};
    Relaxed<bool> running{true};
    Relaxed<ConnectionState> connectionState{ConnectionState::NeverConnected};
    const ShimSocket* client = nullptr;  // the server thread's; set exactly while a host is connected
    uint32_t sequence = 0;               // of the next frame
    uint32_t fileTransferCount = 0;
    char renderer[ZyvStream::kNameSize] = {};
    bool rendererSet = false;
};

// Returns the server, starting it first when there is none. Null when that fails; a later call tries again.
ProfilerServer* StartProfilerServer();

// The server, or null before its start and after its stop. Hold the shim lock for as long as you use it.
ProfilerServer* FindProfilerServer();

// Ends the thread and frees the server. The caller must not hold the shim lock.
void StopProfilerServer();

}  // namespace ZyvShim
