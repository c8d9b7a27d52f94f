// What is spelt differently on the device and on a workstation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ZyvPlatform
{

// Every absolute path of the device passes through here. On a workstation $ZYV_DEVICE_ROOT, when set,
// is put in front.
std::string DevicePath(std::string_view path);

// The short name of the running program.
const char* ProgramName();

// The kernel's id of the calling thread.
uint32_t ThreadId();

}  // namespace ZyvPlatform
