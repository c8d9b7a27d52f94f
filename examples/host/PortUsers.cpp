#include "PortUsers.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

namespace
{

// In the kernel's socket tables.
constexpr char kListenState[] = "0A";
constexpr char kEstablishedState[] = "01";
// The inode of a socket that no process holds open any more, as while it closes.
constexpr char kNoInode[] = "0";

struct Directory
{
    explicit Directory(const std::string& path) : handle(opendir(path.c_str())) {}
    ~Directory()
    {
        if (handle != nullptr)
            closedir(handle);
    }
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;

    DIR* handle;
};

// A line of a table such as /proc/net/tcp, whose addresses are written as hexadecimal address, a colon and
// hexadecimal port.
struct TcpSocket
{
    std::string local;
    std::string remote;
    std::string state;
    uid_t uid = 0;  // of the process that made it
    std::string inode;

    uint16_t LocalPort() const
    {
        const size_t colon = local.rfind(':');
        return colon == std::string::npos ? 0 : static_cast<uint16_t>(std::strtoul(&local[colon + 1], nullptr, 16));
    }
};

std::vector<TcpSocket> ReadTcpSockets()
{
    std::vector<TcpSocket> sockets;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"})
    {
        std::ifstream lines(table);
        std::string line;
        std::getline(lines, line);  // the heading
        while (std::getline(lines, line))
        {
            std::istringstream fields(line);
            std::string slot, queues, timer, retransmits, timeout;
            TcpSocket socket;
            fields >> slot >> socket.local >> socket.remote >> socket.state >> queues >> timer >> retransmits >>
                socket.uid >> timeout >> socket.inode;
            if (fields)
                sockets.push_back(std::move(socket));
        }
    }
    return sockets;
}

std::vector<std::string> Processes()
{
    std::vector<std::string> processes;
    const Directory folder("/proc");
    while (const dirent* entry = folder.handle != nullptr ? readdir(folder.handle) : nullptr)
    {
        const std::string name = entry->d_name;
        if (name.find_first_not_of("0123456789") == std::string::npos)
            processes.push_back(name);
    }
    return processes;
}

// The inodes of the sockets that the process holds: none once it has ended, and nothing at all where its
// descriptors may not be read.
std::optional<std::vector<std::string>> SocketsOf(const std::string& process)
{
    constexpr std::string_view kSocketLink = "socket:[";
    std::vector<std::string> inodes;
    const std::string folder = "/proc/" + process + "/fd";
    const Directory descriptors(folder);
    if (descriptors.handle == nullptr && (errno == EACCES || errno == EPERM))
        return std::nullopt;
    while (const dirent* entry = descriptors.handle != nullptr ? readdir(descriptors.handle) : nullptr)
    {
        char target[64];
        const ssize_t length = readlink((folder + "/" + entry->d_name).c_str(), target, sizeof(target));
        const std::string_view link(target, length > 0 ? static_cast<size_t>(length) : 0);
        if (link.starts_with(kSocketLink) && link.ends_with(']'))
            inodes.emplace_back(link.substr(kSocketLink.size(), link.size() - kSocketLink.size() - 1));
    }
    return inodes;
}

bool Contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Nothing when no process holds the socket: it may have been let go since the tables were read, or it may not
// have been accepted yet. Only a socket that another user made, where some processes may not be looked into, is
// another user's.
std::optional<PortUser> FindHolder(const TcpSocket& socket)
{
    if (socket.inode == kNoInode)
        return std::nullopt;
    bool someHidden = false;
    for (const std::string& process : Processes())
    {
        const std::optional<std::vector<std::string>> held = SocketsOf(process);
        someHidden |= !held;
        if (!held || !Contains(*held, socket.inode))
            continue;
        std::string name;
        std::getline(std::ifstream("/proc/" + process + "/comm"), name);
        return PortUser{static_cast<pid_t>(std::atoi(process.c_str())), name, PortUser::Seen::Named};
    }
    if (someHidden && socket.uid != geteuid())
        return PortUser{.pid = 0, .name = {}, .seen = PortUser::Seen::AnotherUsers};
    return std::nullopt;
}

// The inodes of the sockets that the application and the processes of its group hold.
std::vector<std::string> SocketsOfGroup(pid_t application)
{
    std::vector<std::string> inodes;
    for (const std::string& process : Processes())
    {
        const pid_t pid = std::atoi(process.c_str());
        if (pid != application && getpgid(pid) != application)
            continue;
        const std::vector<std::string> held = SocketsOf(process).value_or(std::vector<std::string>());
        inodes.insert(inodes.end(), held.begin(), held.end());
    }
    return inodes;
}

}  // namespace

std::optional<PortUser> FindPortOwner(uint16_t port)
{
    for (const TcpSocket& socket : ReadTcpSockets())
    {
        // A socket that listens is held, if not by a process that can be seen from here.
        if (socket.state == kListenState && socket.LocalPort() == port)
            return FindHolder(socket).value_or(PortUser{.pid = 0, .name = {}, .seen = PortUser::Seen::Hidden});
    }
    return std::nullopt;
}

std::optional<PortUser> FindConnectedPeer(pid_t application, uint16_t port)
{
    const std::vector<TcpSocket> sockets = ReadTcpSockets();
    const std::vector<std::string> held = SocketsOfGroup(application);
    for (const TcpSocket& accepted : sockets)
    {
        if (accepted.state != kEstablishedState || accepted.LocalPort() != port || !Contains(held, accepted.inode))
            continue;
        // The other end is the socket whose addresses are the same, the other way round.
        for (const TcpSocket& peer : sockets)
        {
            if (peer.local != accepted.remote || peer.remote != accepted.local)
                continue;
            if (std::optional<PortUser> holder = FindHolder(peer))
                return holder;
        }
    }
    return std::nullopt;
}
