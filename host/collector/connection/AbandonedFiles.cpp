/*
 * Removes a leftover file if its path passes three checks, and otherwise does nothing. The path is
 * split at its last slash, and the name, the directory and the kind of file are judged in that
 * order. The first two checks compare text only, so the file system is not touched for a path that
 * fails them.
 */
#include "host/collector/connection/AbandonedFiles.h"

#include "platform/android/Device.h"
#include "protocol/Endpoints.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>

using namespace ZyvStream;

namespace ZyvProfiler
{
namespace
{

bool IsShimFileName(std::string_view name)
{
    const size_t digits = name.find_first_not_of("0123456789abcdefABCDEF");
    // Position 0 means no leading hex digits, and npos means nothing follows them: "12ab" is
    // refused for want of a suffix.
    if (digits == 0 || digits == std::string_view::npos)
        return false;
    const std::string_view suffix = name.substr(digits);
    return suffix == kSnapshotSuffix || suffix == kScreenshotSuffix;
}

bool IsOnePathComponent(std::string_view name)
{
    // The program name is inserted into a directory pattern, where a slash or ".." would lead to a
    // different directory.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

bool MatchesPattern(std::string_view directory, std::string pattern, std::string_view programName)
{
    if (const size_t position = pattern.find(kProgramPlaceholder); position != std::string::npos)
    {
        if (!IsOnePathComponent(programName))
            return false;
        pattern.replace(position, kProgramPlaceholder.size(), programName);
    }
    // An exact text comparison: a doubled slash or a "." in the directory makes it differ.
    return directory == ZyvPlatform::DevicePath(pattern);
}

bool IsShimDirectory(std::string_view directory, std::string_view programName)
{
    return std::any_of(std::begin(kTemporaryDirectories), std::end(kTemporaryDirectories),
                       [&](const char* pattern) { return MatchesPattern(directory, pattern, programName); });
}

bool IsRegularFile(const std::string& path)
{
    struct stat status = {};
    // lstat does not follow a symbolic link, so a link is not taken for a regular file.
    return lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

void DeleteAbandonedFile(const std::string& path, std::string_view programName)
{
    const size_t lastSlash = path.rfind('/');
    if (lastSlash == std::string::npos)
        return;
    // The trailing slash stays with the directory: "/a/b.c" splits into "/a/" and "b.c".
    const std::string_view directory = std::string_view(path).substr(0, lastSlash + 1);
    const std::string_view name = std::string_view(path).substr(lastSlash + 1);
    if (IsShimFileName(name) && IsShimDirectory(directory, programName) && IsRegularFile(path))
        unlink(path.c_str());
}

}  // namespace ZyvProfiler
