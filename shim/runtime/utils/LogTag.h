#pragma once

#include <cstddef>
#include <string_view>

namespace ZyvShim
{

// Copies the path of the file that holds this library. False when the loader does not know it.
bool GetLibraryPath(char* destination, size_t size);

// The log tag tells the system's driver from an updated one by where the library is installed.
const char* LogTagFor(std::string_view libraryPath);

}  // namespace ZyvShim
