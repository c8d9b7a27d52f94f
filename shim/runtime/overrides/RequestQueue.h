// How the host's program requests wait for a frame end. Everything here needs the shim lock.
#pragma once

#include "shim/runtime/overrides/ShaderStages.h"
#include "shim/runtime/overrides/ShimByteBuffer.h"

namespace ZyvShim
{

void QueueRequest(ShimByteBuffer& queue, ZyvStream::ZYVSTREAMHeader header, ZyvStream::Bytes payload);

// Takes the oldest token off the queue. Its payload stays valid until the next is queued.
std::optional<ZyvStream::Bytes> TakeRequest(ShimByteBuffer& queue);

template <typename Header>
struct SourceRequest
{
    Header header;
    ShaderSources sources;  // views of the payload
};

// A malformed payload is logged and gives nothing.
std::optional<SourceRequest<ZyvStream::OverrideRequest>> ParseOverrideRequest(ZyvStream::Bytes payload);
std::optional<SourceRequest<ZyvStream::CompileCheckRequest>> ParseCompileCheck(ZyvStream::Bytes payload);

}  // namespace ZyvShim
