// Logging and process functions for the components of the driver. Any thread may call them; failures are silent.
#pragma once

#include <ZyvProfiler/Export.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace WyxOsUtils
{

// Writes at most 511 characters to the system log, under a tag that says where the library is installed.
ZYV_EXPORT void LogSystem(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Appends to /data/vendor/gpu/<name>_<pid>_<thread id>.log, with a line feed when `newline` is 1.
ZYV_EXPORT void LogToFileThreaded(const char* name, const char* text, int newline);

}  // namespace WyxOsUtils

namespace VexoOsUtils
{

ZYV_EXPORT uint32_t GetProcessID();
ZYV_EXPORT int Snprintf(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
ZYV_EXPORT size_t PageSize();
ZYV_EXPORT void Usleep(uint32_t microseconds);

// Writes the text, a line feed when `newline` is 1, and flushes.
ZYV_EXPORT void LogToFile(FILE* stream, const char* text, int newline);

}  // namespace VexoOsUtils
