#include <ZyvProfiler/OsUtils.h>

#include "platform/android/Device.h"
#include "platform/android/Log.h"
#include "shim/runtime/utils/Files.h"
#include "shim/runtime/utils/LogTag.h"

#include <unistd.h>

#include <cstdarg>
#include <string>

namespace
{

constexpr size_t kLogMessageSize = 512;

const char* ChooseLogTag()
{
    char path[ZyvShim::kPathSize];
    return ZyvShim::LogTagFor(ZyvShim::GetLibraryPath(path, sizeof(path)) ? path : "");
}

}  // namespace

void WyxOsUtils::LogSystem(const char* format, ...)
{
    static const char* const tag = ChooseLogTag();

    char message[kLogMessageSize];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof(message), format, arguments);
    va_end(arguments);
    __android_log_print(ZyvPlatform::kLogInfo, tag, "%s", message);
}

void WyxOsUtils::LogToFileThreaded(const char* name, const char* text, int newline)
{
    if (name == nullptr)
        return;
    const std::string path = ZyvPlatform::DevicePath(ZyvShim::kVendorGpuDirectory) + name + '_' +
                             std::to_string(getpid()) + '_' + std::to_string(ZyvPlatform::ThreadId()) + ".log";
    const ZyvShim::File file(std::fopen(path.c_str(), "at"));
    VexoOsUtils::LogToFile(file.get(), text, newline);
}

uint32_t VexoOsUtils::GetProcessID()
{
    return static_cast<uint32_t>(getpid());
}

int VexoOsUtils::Snprintf(char* buffer, size_t size, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(buffer, size, format, arguments);
    va_end(arguments);
    return length;
}

size_t VexoOsUtils::PageSize()
{
    return static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

void VexoOsUtils::Usleep(uint32_t microseconds)
{
    usleep(microseconds);
}

void VexoOsUtils::LogToFile(FILE* stream, const char* text, int newline)
{
    if (stream == nullptr)
        return;
    if (text != nullptr)
        std::fputs(text, stream);
    if (newline == 1)
        std::fputc('\n', stream);
    std::fflush(stream);
}
