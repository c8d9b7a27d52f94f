// The shim's files on the device.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>

namespace ZyvShim
{

inline constexpr size_t kPathSize = 4096;

// Where log files and GPU scope dumps go.
inline constexpr char kVendorGpuDirectory[] = "/data/vendor/gpu/";

struct FileCloser
{
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Creates "<hexadecimal number>.tmp", open for reading and writing, in the first temporary directory that
// allows it. `path`, when given, has room for kPathSize bytes; it is empty after a failure.
File CreateTempFile(char* path);

// Removes the snapshots and screenshots that earlier runs left in the program's data directory.
void RemoveOldCaptureFiles();

}  // namespace ZyvShim
