// The driver's scope streams, read by the host's own processor.
#pragma once

#include "host/scope/TraceData.h"
#include "protocol/ByteReader.h"

#include <cstdint>
#include <vector>

namespace ZyvTest
{

using ScopeBatch = KVR::ContextTraceData;

// A host may get each buffer in a batch of its own, and then knows nothing of the earlier ones. `stream` is what the
// driver filled a buffer with, which begins with its own size.
ScopeBatch ProcessScopeStream(ZyvStream::Bytes stream);

// The marker of each pass that begins a frame, and 0 for each other pass.
std::vector<uint32_t> FrameMarkers(const ScopeBatch& batch);

}  // namespace ZyvTest
