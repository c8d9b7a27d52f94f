#pragma once

#include <string>
#include <string_view>

namespace ZyvProfiler
{

// Deletes the snapshot or screenshot that a shim has left at `path`. Both arguments are the peer's word, so
// anything but a regular file with such a name, directly inside one of that shim's temporary directories, is left.
void DeleteAbandonedFile(const std::string& path, std::string_view programName);

}  // namespace ZyvProfiler
