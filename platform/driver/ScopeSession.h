#pragma once

#include "platform/driver/ScopeRecorder.h"

#include <map>
#include <optional>

namespace ZyvDriver::Workstation
{

// The scope services of one context. Each returns whether it succeeded.
//
// At every delimiter call the shim asks after its oldest buffer and then queues another, so a buffer that
// waited for its frame would make the queue grow without end. Instead the recorder keeps the frames, and a
// buffer is finished the moment that it is asked after: with all the frames that are complete, or empty.
class ScopeSession
{
public:
    // Null unless a session is configured.
    ScopeRecorder* Recorder() { return m_recorder ? &*m_recorder : nullptr; }

    bool Configure(uint32_t mode, uint32_t count, const uint32_t* metricIds, const uint32_t* values,
                   FrameProgress progress);
    bool Reset();

    bool Allocate(uint32_t count, uint32_t* ids);
    bool Release(uint32_t count, const uint32_t* ids);
    bool Queue(uint32_t id);
    bool Finish(uint32_t id, uint32_t* finished);
    bool GetSize(uint32_t id, uint32_t* size);
    bool Read(uint32_t id, uint32_t size, void* destination, uint32_t* copied);

    bool AnnounceDelimiter();
    bool MarkDelimiter(uint32_t id, uint32_t marker);

private:
    enum class BufferState
    {
        Unused,
        Queued,
        Finished,
    };

    struct Buffer
    {
        BufferState state = BufferState::Unused;
        ScopeWords stream;

        uint32_t Size() const { return static_cast<uint32_t>(stream.size() * sizeof(uint32_t)); }
    };

    Buffer* Find(uint32_t id);

    std::optional<ScopeRecorder> m_recorder;
    std::map<uint32_t, Buffer> m_buffers;
    uint32_t m_lastId = 0;
};

}  // namespace ZyvDriver::Workstation
