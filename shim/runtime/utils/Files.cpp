#include "shim/runtime/utils/Files.h"

#include "platform/android/Device.h"
#include "protocol/Endpoints.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <linux/fs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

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

// What became of a try to give a file a name.
enum class Naming
{
    Done,
    Taken,   // something lies under the name; another may be free
    Failed,  // no name will do
};

// After a call that failed.
Naming NamingOfError()
{
    return errno == EEXIST ? Naming::Taken : Naming::Failed;
}

// A descriptor of a new file under exactly this name, or -1: a link that lies there is not followed, and a file
// there is not truncated.
int OpenNew(const char* path)
{
    constexpr mode_t kAsTheCLibraryCreates = 0666;  // less the process's mask
    return open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kAsTheCLibraryCreates);
}

Naming CreateNew(const char* path, File& file)
{
    const int descriptor = OpenNew(path);
    if (descriptor < 0)
        return NamingOfError();
    file.reset(fdopen(descriptor, "w+b"));
    if (file)
        return Naming::Done;
    close(descriptor);
    unlink(path);
    return Naming::Failed;
}

// Whether the call failed because the kernel or the filesystem cannot do it at all.
bool IsUnsupported(std::initializer_list<int> errors)
{
    return std::find(errors.begin(), errors.end(), errno) != errors.end();
}

// A file that has been given a second name is renamed only once its first is gone. Where that cannot be removed,
// the second goes again, and the file keeps the one name that it had.
Naming DropFormerName(const char* from, const char* to)
{
    if (unlink(from) == 0)
        return Naming::Done;
    unlink(to);
    return Naming::Failed;
}

// Where the rename that refuses to replace is missing, a second name for the file does the same; where that is
// missing too, a file of our own claims the name first, and only that is replaced.
Naming RenameWithoutReplacing(const char* from, const char* to)
{
    if (syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return Naming::Done;
    if (!IsUnsupported({EINVAL, ENOSYS}))
        return NamingOfError();

    if (linkat(AT_FDCWD, from, AT_FDCWD, to, 0) == 0)
        return DropFormerName(from, to);
    if (!IsUnsupported({EPERM, EOPNOTSUPP, ENOSYS}))
        return NamingOfError();

    const int claim = OpenNew(to);
    if (claim < 0)
        return NamingOfError();
    close(claim);
    if (renameat(AT_FDCWD, from, AT_FDCWD, to) == 0)
        return Naming::Done;
    unlink(to);
    return Naming::Failed;
}

// Formats "<directory><hexadecimal number><suffix>" into `path`. False when it does not fit.
bool FormatName(char* path, const std::string& directory, uint32_t number, const char* suffix)
{
    return static_cast<size_t>(std::snprintf(path, kPathSize, "%s%x%s", directory.c_str(), number, suffix)) < kPathSize;
}

// Gives `attempt` the number, and then the next ones while the names that it makes of them are taken. `number`
// is the last one tried.
template <typename Attempt>
bool TryNumbers(uint32_t& number, Attempt attempt)
{
    for (int attempts = 0; attempts < kNameAttempts; ++attempts)
    {
        if (attempts > 0)
            number = NextFileNumber();
        const Naming naming = attempt(number);
        if (naming != Naming::Taken)
            return naming == Naming::Done;
    }
    return false;
}

}  // namespace

File CreateTempFile(char* path)
{
    char unwanted[kPathSize];
    if (path == nullptr)
        path = unwanted;

    File file;
    uint32_t number = NextFileNumber();
    for (const char* pattern : ZyvStream::kTemporaryDirectories)
    {
        const std::string directory = DirectoryOfThisProgram(pattern);
        if (TryNumbers(number, [&](uint32_t candidate) {
                return FormatName(path, directory, candidate, ".tmp") ? CreateNew(path, file) : Naming::Failed;
            }))
            return file;
    }
    path[0] = '\0';
    return nullptr;
}

bool RenameToFreeName(char* path, const char* suffix)
{
    const std::string_view from = path;
    const size_t nameStart = from.rfind('/') + 1;  // 0 without a directory
    const std::string_view name = from.substr(nameStart);
    const std::string directory(from.substr(0, nameStart));
    uint32_t number = 0;
    if (std::from_chars(name.data(), name.data() + name.size(), number, 16).ptr == name.data())
        number = NextFileNumber();

    char renamed[kPathSize];
    if (!TryNumbers(number, [&](uint32_t candidate) {
            return FormatName(renamed, directory, candidate, suffix) ? RenameWithoutReplacing(path, renamed)
                                                                     : Naming::Failed;
        }))
        return false;
    std::memcpy(path, renamed, kPathSize);
    return true;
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
