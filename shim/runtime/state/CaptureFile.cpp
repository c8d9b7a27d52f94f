#include "shim/runtime/state/CaptureFile.h"

#include "protocol/ByteReader.h"

#include <ZyvProfiler/OsUtils.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace ZyvShim
{

namespace
{

// The host fetches and removes the file as another user.
constexpr mode_t kOpenToAll = 0666;

std::string ReplaceExtension(std::string_view path, const char* suffix)
{
    return std::string(path.substr(0, path.rfind('.'))) + suffix;
}

}  // namespace

bool CaptureFile::IsComplete() const
{
    return m_stream && std::fflush(Stream()) == 0 && std::ferror(Stream()) == 0;
}

void CaptureFile::Unlink()
{
    if (m_path[0] != '\0')
        unlink(m_path);
    m_path[0] = '\0';
}

bool CaptureFile::CloseAndRename(const char* suffix)
{
    const std::string finalPath = ReplaceExtension(m_path, suffix);
    if (!IsComplete() || std::fclose(m_stream.release()) != 0 || finalPath.size() >= kPathSize ||
        std::rename(m_path, finalPath.c_str()) != 0)
    {
        WyxOsUtils::LogSystem("Could not write %s", finalPath.c_str());
        return false;
    }
    ZyvStream::SetText(m_path, finalPath);
    chmod(m_path, kOpenToAll);  // shared storage has no modes, and needs none
    return true;
}

}  // namespace ZyvShim
