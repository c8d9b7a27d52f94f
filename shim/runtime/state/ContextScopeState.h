// One context's GPU scope session with the driver, and the buffers that pass between the two.
// Everything here needs the shim lock, and the context must be current.
#pragma once

#include "protocol/ByteReader.h"
#include "shim/runtime/utils/HeapBlock.h"

#include <cstdint>
#include <vector>

namespace ZyvShim
{

struct ScopeApiState;

enum class SessionState : uint32_t
{
    Idle,
    Starting,
    Running,
    Stopping,
    Stopped,
};

struct ContextScopeState
{
    uint64_t context = 0;
    uint32_t threadId = 0;
    SessionState state = SessionState::Idle;
    uint32_t chunkSequence = 0;  // tokens sent in this session

    std::vector<uint32_t> queuedBuffers = {};  // with the driver, oldest first
    std::vector<uint32_t> freeBuffers = {};

    // A start (`requested` true) or a stop waits for the context's next delimiter call.
    bool requestPending = false;
    bool requested = false;
};

// Starts a session with the trace's mode and metrics. A failure leaves the context idle, with no buffers.
void StartContextScope(ContextScopeState& scope, ScopeApiState& api);

// Gives every buffer back to the driver, read or not.
void StopContextScope(ContextScopeState& scope);

// Hands the driver one more buffer to fill, while the session runs.
bool QueueScopeBuffer(ContextScopeState& scope);

// Copies the oldest buffer into `storage` if the driver has finished it. Empty when there is nothing to be had.
ZyvStream::Bytes ReadFinishedBuffer(ContextScopeState& scope, HeapBlock& storage);

}  // namespace ZyvShim
