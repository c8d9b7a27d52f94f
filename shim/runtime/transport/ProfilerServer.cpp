#include "shim/runtime/transport/ProfilerServer.h"

#include <utility>

namespace ZyvShim
{

namespace
{

ProfilerServer* g_server = nullptr;  // guarded by the shim lock

}  // namespace

ProfilerServer* FindProfilerServer()
{
    return g_server;
}

ProfilerServer* ExchangeProfilerServer(ProfilerServer* server)
{
    return std::exchange(g_server, server);
}

}  // namespace ZyvShim
