#include "PortUsers.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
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
            std::string slot, queues, timer, retransmits, uid, timeout;
            TcpSocket socket;
            fields >> slot >> socket.local >> socket.remote >> socket.state >> queues >> timer >> retransmits >> uid >>
                timeout >> socket.inode;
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

// The inodes of the sockets that the process holds; none where its descriptors may not be read.
std::vector<std::string> SocketsOf(const std::string& process)
{
    constexpr std::string_view kSocketLink = "socket:[";
    std::vector<std::string> inodes;
    const std::string folder = "/proc/" + process + "/fd";
    const Directory descriptors(folder);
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

PortUser FindHolder(const std::string& inode)
{
    for (const std::string& process : Processes())
    {
        if (!Contains(SocketsOf(process), inode))
            continue;
        std::string name;
        std::getline(std::ifstream("/proc/" + process + "/comm"), name);
        return {static_cast<pid_t>(std::atoi(process.c_str())), name};
    }
    return {};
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
        const std::vector<std::string> held = SocketsOf(process);
        inodes.insert(inodes.end(), held.begin(), held.end());
    }
    return inodes;
}

}  // namespace

std::optional<PortUser> FindPortOwner(uint16_t port)
{
    for (const TcpSocket& socket : ReadTcpSockets())
    {
        if (socket.state == kListenState && socket.LocalPort() == port)
            return FindHolder(socket.inode);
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
            if (peer.local == accepted.remote && peer.remote == accepted.local)
                return FindHolder(peer.inode);
        }
        return PortUser{};
    }
    return std::nullopt;
}
