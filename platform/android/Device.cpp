/*
 * Chooses the device's or the workstation's variant at compile time and caches nothing.
 */
#include "platform/android/Device.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace ZyvPlatform
{

std::string DevicePath(std::string_view path)
{
#ifndef __ANDROID__
    // No separator is added: with the root "/tmp/r", "/data/x" becomes "/tmp/r/data/x", so `path`
    // has to begin with a slash.
    if (const char* root = std::getenv("ZYV_DEVICE_ROOT"))
        return std::string(root).append(path);
#endif
    return std::string(path);
}

const char* ProgramName()
{
#ifdef __ANDROID__
    return getprogname();
#else
    return program_invocation_short_name;
#endif
}

uint32_t ThreadId()
{
    return static_cast<uint32_t>(gettid());
}

}  // namespace ZyvPlatform
