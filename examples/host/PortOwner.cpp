/*
 * Finds which process listens on a TCP port by reading /proc. The kernel's socket tables lead from
 * the port to a socket inode, and a walk through the descriptors of the processes leads from that
 * inode to its holder. No listening socket gives nothing, whereas a socket whose holder is not
 * found gives a default PortOwner.
 */
#include "PortOwner.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace
{

// In the kernel's socket tables.
constexpr char kListenState[] = "0A";

// Owns the handle and closes it once, which is why it cannot be copied. The handle is null when
// the folder could not be opened, and readers must check that first.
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

// The inode of a socket that listens on the port, in a table such as /proc/net/tcp, whose addresses are written as
// hexadecimal address, a colon and hexadecimal port.
std::optional<std::string> FindListeningInode(const char* table, uint16_t port)
{
    std::ifstream lines(table);
    std::string line;
    std::getline(lines, line);  // the heading
    while (std::getline(lines, line))
    {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
        const size_t colon = local.rfind(':');
        // A row counts only if all ten fields were read. Port 20817 appears as 5151 after the
        // colon, since the text is parsed in base 16.
        if (fields && colon != std::string::npos && state == kListenState &&
            std::strtoul(local.c_str() + colon + 1, nullptr, 16) == port)
            return inode;
    }
    return std::nullopt;
}

bool HoldsSocket(const std::string& process, const std::string& link)
{
    const std::string folder = "/proc/" + process + "/fd";
    const Directory descriptors(folder);
    // A process that has ended, or whose descriptors may not be read, counts as not holding the
    // socket.
    if (descriptors.handle == nullptr)
        return false;
    while (const dirent* entry = readdir(descriptors.handle))
    {
        char target[64];
        const ssize_t length = readlink((folder + "/" + entry->d_name).c_str(), target, sizeof(target));
        // readlink adds no terminating zero, so the length bounds the text. A longer target is cut
        // to 64 characters and cannot equal the much shorter socket link.
        if (length > 0 && std::string(target, static_cast<size_t>(length)) == link)
            return true;
    }
    return false;
}

PortOwner FindHolder(const std::string& inode)
{
    const std::string link = "socket:[" + inode + "]";
    const Directory processes("/proc");
    while (const dirent* entry = processes.handle != nullptr ? readdir(processes.handle) : nullptr)
    {
        const std::string process = entry->d_name;
        // Only folders named entirely in digits are processes.
        if (process.find_first_not_of("0123456789") != std::string::npos || !HoldsSocket(process, link))
            continue;
        std::string name;
        // The name stays empty if the process ends before this read.
        std::getline(std::ifstream("/proc/" + process + "/comm"), name);
        return {static_cast<pid_t>(std::atoi(process.c_str())), name};
    }
    return {};
}

}  // namespace

std::optional<PortOwner> FindPortOwner(uint16_t port)
{
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"})
    {
        // The first table with a listener decides, even when its holder cannot be found.
        if (const std::optional<std::string> inode = FindListeningInode(table, port))
            return FindHolder(*inode);
    }
    return std::nullopt;
}
