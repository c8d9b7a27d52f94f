/*
 * Gives a test environment variables and folders that are undone when their objects go. DeviceRoot
 * builds on both: its folder exists before the variable that names it is set, and the variable is
 * restored before the folder is removed.
 */
#include "tests/support/Environment.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace ZyvTest
{

namespace fs = std::filesystem;

ScopedVariable::ScopedVariable(std::string name, const std::string& value) : m_name(std::move(name))
{
    if (const char* previous = std::getenv(m_name.c_str()))
        m_previous = previous;
    setenv(m_name.c_str(), value.c_str(), 1);
}

ScopedVariable::~ScopedVariable()
{
    if (m_previous)
        setenv(m_name.c_str(), m_previous->c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

TemporaryFolder::TemporaryFolder()
{
    // mkdtemp writes the unique name over the X's in this string.
    std::string pattern = fs::temp_directory_path() / "zyv-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), pattern);
    m_path = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    // The error code overload keeps a failed removal from throwing out of a destructor.
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

std::vector<fs::path> TemporaryFolder::Files() const
{
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(m_path))
    {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

fs::path DeviceRoot::MakeDirectory(const std::string& devicePath) const
{
    // Joined as text, because the path operator would drop the root when devicePath begins with a
    // slash.
    fs::path path = Path().string() + devicePath;
    fs::create_directories(path);
    return path;
}

std::string ReadText(const fs::path& path)
{
    std::ostringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

std::vector<uint8_t> ReadFile(const fs::path& path)
{
    const std::string text = ReadText(path);
    return {text.begin(), text.end()};
}

}  // namespace ZyvTest
