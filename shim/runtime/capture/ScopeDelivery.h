#pragma once

#include "protocol/ByteReader.h"
#include "shim/runtime/state/ProfilerShimState.h"

namespace ZyvShim
{

// Sends the block in a scope buffer to the host and, when asked, appends it to the context's dump file.
// A buffer that holds no whole block is dropped. Needs the shim lock.
void DeliverScopeBlock(const ProfilerShimState& state, ContextScopeState& scope, ZyvStream::Bytes buffer);

}  // namespace ZyvShim
