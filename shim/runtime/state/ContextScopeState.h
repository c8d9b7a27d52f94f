// The record of one context's GPU scope session with the driver, and of the buffers that pass between the two.
#pragma once

#include <cstdint>
#include <vector>

namespace ZyvShim
{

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

}  // namespace ZyvShim
