// What each of the host's tokens does. Nothing here knows of sockets.
#pragma once

#include "protocol/ByteReader.h"
#include "protocol/Records.h"
#include "shim/runtime/state/ProfilerShimState.h"

namespace ZyvShim
{

// A token of any other family shows that the peer is no host, or has lost its place in the stream.
bool IsCommandFamily(uint32_t tokenId);

// Carries out one command, under the shim lock. The payload is not trusted.
void DispatchCommand(ProfilerShimState& state, const ZyvStream::ZYVSTREAMHeader& header, ZyvStream::Bytes payload);

}  // namespace ZyvShim
