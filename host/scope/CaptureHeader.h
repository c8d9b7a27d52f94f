#pragma once

#include "protocol/Records.h"

#include <cstdint>

// Starts a capture buffer or a capture file. Chunks follow back to back, each a kTokenScopeBuffer token as it was
// received: a ZYVSTREAMHeader, a GPUScopeAPIBufferHeader and a GPU scope stream.
struct CaptureHeader
{
    uint32_t pid = 0;
    uint32_t reserved = 0;
    uint64_t clockOffsetUs = 0;  // wall-clock time minus monotonic time when the buffer was started
};
static_assert(ZyvStream::HasWireSize<CaptureHeader>(16));
