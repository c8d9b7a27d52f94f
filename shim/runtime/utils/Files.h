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

// How many numbers a file tries in one directory before it gives up there. Names that somebody planted in bulk
// then cost the application no more than this many calls.
inline constexpr int kNameAttempts = 64;

// Creates "<hexadecimal number>.tmp", open for reading and writing, in the first temporary directory that
// allows it. The file is new: whatever lies under a name, a link included, makes it take the next number.
// `path`, when given, has room for kPathSize bytes; it is empty after a failure.
File CreateTempFile(char* path);

// Renames the file at `path` to "<hexadecimal number><suffix>" in the same directory: with the number that its name
// begins with, or the next number while that name is taken. Nothing that lies under a name is replaced. `path` has room
// for kPathSize bytes; it holds the new name after a success, and is unchanged after a failure.
bool RenameToFreeName(char* path, const char* suffix);

// Removes the snapshots and screenshots that earlier runs left in the program's data directory.
void RemoveOldCaptureFiles();

}  // namespace ZyvShim
