// Where a shim listens, and where it leaves files for its host.
#pragma once

#include <cstdint>
#include <string_view>

namespace ZyvStream
{

// The TCP deployment, on the loopback address.
inline constexpr uint16_t kServerPort = 20817;

// The in-process deployment: an abstract local socket of this name followed by the decimal pid.
inline constexpr char kServerName[] = "kvrServerGL";

// In a directory's pattern, where the program's name goes.
inline constexpr std::string_view kProgramPlaceholder = "%s";

// The program's own data directory, where the shim also clears away what earlier runs left.
inline constexpr char kProgramDataDirectory[] = "/data/data/%s/";

// The directories that the shim tries for a temporary file, in order.
inline constexpr const char* kTemporaryDirectories[] = {
    "/sdcard/Android/data/%s/files/", "/sdcard/", "/storage/sdcard1/", "/data/vendor/gpu/", kProgramDataDirectory,
};

// A finished file is named by a hexadecimal number and one of these.
inline constexpr char kSnapshotSuffix[] = ".KVR.tmp";
inline constexpr char kScreenshotSuffix[] = ".KVR.bmp";

}  // namespace ZyvStream
