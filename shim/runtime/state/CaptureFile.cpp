#include "shim/runtime/state/CaptureFile.h"

#include <ZyvProfiler/OsUtils.h>

#include <sys/stat.h>
#include <unistd.h>

namespace ZyvShim
{

namespace
{

// The host fetches and removes the file as another user.
constexpr mode_t kOpenToAll = 0666;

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
    const bool renamed = IsComplete() && RenameToFreeName(m_path, suffix);
    if (renamed)
        fchmod(fileno(Stream()), kOpenToAll);  // shared storage has no modes, and needs none
    const bool closed = m_stream && std::fclose(m_stream.release()) == 0;
    if (!renamed || !closed)
    {
        WyxOsUtils::LogSystem("Could not write %s", m_path);
        return false;
    }
    return true;
}

}  // namespace ZyvShim
