#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

// The process that listens on a local TCP port. Its pid is 0 when it cannot be found, as for another user's process.
struct PortOwner
{
    pid_t pid = 0;
    std::string name;
};

// The port on which an application's shim waits for a host.
inline constexpr uint16_t kShimPort = 20817;

// Nothing when no socket of this network listens on the port.
std::optional<PortOwner> FindPortOwner(uint16_t port);
