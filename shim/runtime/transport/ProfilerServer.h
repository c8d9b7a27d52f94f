// The record of the server, through which the shim reaches the host that is connected.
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

// The server, or null before its start and after its stop. Hold the shim lock for as long as you use it.
ProfilerServer* FindProfilerServer();

// Makes `server` the one that FindProfilerServer gives, and returns the one before. Needs the shim lock.
ProfilerServer* ExchangeProfilerServer(ProfilerServer* server);

}  // namespace ZyvShim
