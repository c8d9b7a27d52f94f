// One context's GPU scope session with the driver, and the buffers that pass between the two.
// Everything here needs the shim lock, and the context must be current.
#pragma once

#include "protocol/ByteReader.h"
#include "shim/runtime/capture/ScopeApiState.h"
#include "shim/runtime/state/ContextScopeState.h"
#include "shim/runtime/utils/HeapBlock.h"

namespace ZyvShim
{

// Starts a session with the trace's mode and metrics. A failure leaves the context idle, with no buffers.
void StartContextScope(ContextScopeState& scope, ScopeApiState& api);

// Gives every buffer back to the driver, read or not.
void StopContextScope(ContextScopeState& scope);

// Hands the driver one more buffer to fill, while the session runs.
bool QueueScopeBuffer(ContextScopeState& scope);

// Copies the oldest buffer into `storage` if the driver has finished it. Empty when there is nothing to be had.
ZyvStream::Bytes ReadFinishedBuffer(ContextScopeState& scope, HeapBlock& storage);

}  // namespace ZyvShim
