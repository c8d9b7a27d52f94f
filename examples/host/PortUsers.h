#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

// A process that uses a local TCP port. Its pid is 0 when it cannot be named: another user's, whose descriptors may
// not be read, or one that this system's process list does not show, as in another container.
struct PortUser
{
    enum class Seen
    {
        Named,
        AnotherUsers,
        Hidden,
    };

    pid_t pid = 0;
    std::string name;
    Seen seen = Seen::Named;
};

// The port on which an application's shim waits for a host.
inline constexpr uint16_t kShimPort = 20817;

// The process that listens on the port. Nothing when no socket of this network listens there.
std::optional<PortUser> FindPortOwner(uint16_t port);

// The process at the other end of a connection that the application, or a process of its group, accepted on the
// port. Nothing when it has no such connection, or when no process holds the other end, as once a host has let go.
std::optional<PortUser> FindConnectedPeer(pid_t application, uint16_t port);
