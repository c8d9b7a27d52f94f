// A snapshot file of this driver: a CaptureFileHeader, then records to the end of the file.
#pragma once

#include <cstdint>

namespace ZyvDriver::Workstation
{

struct CaptureFileHeader
{
    char magic[4] = {'Z', 'Y', 'V', 'C'};
    uint32_t version = 1;
};
static_assert(sizeof(CaptureFileHeader) == 8);

// A call of the application: `id` is the entry point's, and no bytes follow.
inline constexpr uint32_t kStreamRecordCall = 1;

// `size` bytes follow, unpadded. The shim's records keep the kind and the id that it gave them.
struct CaptureRecordHeader
{
    uint32_t kind = 0;
    uint32_t id = 0;
    uint32_t size = 0;
};
static_assert(sizeof(CaptureRecordHeader) == 12);

}  // namespace ZyvDriver::Workstation
