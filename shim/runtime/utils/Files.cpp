#include "shim/runtime/utils/Files.h"

#include "platform/android/Device.h"
#include "protocol/Endpoints.h"

#include <dirent.h>
#include <fnmatch.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace ZyvShim
{

namespace
{

// The pid keeps the numbers of two processes apart.
uint32_t NextFileNumber()
{
    constexpr int kPidShift = 12;
    static std::atomic<uint32_t> counter = 0;
    return ++counter | static_cast<uint32_t>(getpid()) << kPidShift;
}

std::string DirectoryOfThisProgram(std::string pattern)
{
    using ZyvStream::kProgramPlaceholder;
    if (const size_t at = pattern.find(kProgramPlaceholder); at != std::string::npos)
        pattern.replace(at, kProgramPlaceholder.size(), ZyvPlatform::ProgramName());
    return ZyvPlatform::DevicePath(pattern);
}

}  // namespace

File CreateTempFile(char* path)
{
    char unwanted[kPathSize];
    if (path == nullptr)
        path = unwanted;

    const uint32_t number = NextFileNumber();
    for (const char* pattern : ZyvStream::kTemporaryDirectories)
    {
        const int length = std::snprintf(path, kPathSize, "%s%x.tmp", DirectoryOfThisProgram(pattern).c_str(), number);
        if (static_cast<size_t>(length) >= kPathSize)
            continue;
        if (File file{std::fopen(path, "w+be")})
            return file;
    }
    path[0] = '\0';
    return nullptr;
}

void RemoveOldCaptureFiles()
{
    DIR* directory = opendir(DirectoryOfThisProgram(ZyvStream::kProgramDataDirectory).c_str());
    if (directory == nullptr)
        return;
    while (const dirent* entry = readdir(directory))
    {
        if (fnmatch("*.KVR.*", entry->d_name, 0) == 0)
            unlinkat(dirfd(directory), entry->d_name, 0);
    }
    closedir(directory);
}

}  // namespace ZyvShim
