// Properties and files that last as long as a test.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ZyvTest
{

// Sets an environment variable, and with it the property of that name. Create it before starting threads.
class ScopedVariable
{
public:
    ScopedVariable(std::string name, const std::string& value);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_previous;
};

class TemporaryFolder
{
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

    // Every regular file below the folder, sorted.
    std::vector<std::filesystem::path> Files() const;

private:
    std::filesystem::path m_path;
};

// An empty device: a temporary folder that is ZYV_DEVICE_ROOT.
class DeviceRoot : public TemporaryFolder
{
public:
    // Creates a directory of the device, such as "/data/vendor/gpu", and returns where it really is.
    std::filesystem::path MakeDirectory(const std::string& devicePath) const;

private:
    ScopedVariable m_variable{"ZYV_DEVICE_ROOT", Path().string()};
};

// Empty when the file cannot be read.
std::vector<uint8_t> ReadFile(const std::filesystem::path& path);
std::string ReadText(const std::filesystem::path& path);

}  // namespace ZyvTest
