/*
 * Keeps the scope buffers of one context by id and fills them from its recorder. A buffer goes
 * from queued to finished when Finish is called, which moves the recorder's waiting frames into
 * it; GetSize and Read then serve that copy. Queue, Finish and the delimiter calls fail until
 * Configure has made a recorder.
 */
#include "platform/driver/ScopeSession.h"

#include <algorithm>
#include <span>

namespace ZyvDriver::Workstation
{

namespace
{

constexpr uint32_t kMaxCounters = 64;
constexpr size_t kMaxBuffers = 256;

}  // namespace

bool ScopeSession::Configure(uint32_t mode, uint32_t count, const uint32_t* metricIds, const uint32_t* values,
                             FrameProgress progress)
{
    // A refused count leaves an earlier session and its recorder as they were.
    if (count == 0 || count > kMaxCounters)
        return false;
    std::vector<GpuScopeCounter> counters(count);
    for (uint32_t index = 0; index < count; ++index)
        counters[index] = {metricIds[index], values[index]};
    // Replaces a recorder that is already there, along with the frames it still held.
    m_recorder.emplace(mode, std::move(counters), progress);
    return true;
}

bool ScopeSession::Reset()
{
    // The last id is kept, so buffers allocated after a reset don't take up the ids of those
    // cleared here.
    m_recorder.reset();
    m_buffers.clear();
    return true;
}

bool ScopeSession::Allocate(uint32_t count, uint32_t* ids)
{
    // The map holds at most kMaxBuffers, so the subtraction can't wrap. With 250 buffers held, a
    // request for 6 passes and one for 7 fails before any id is given out.
    if (count > kMaxBuffers - m_buffers.size())
        return false;
    for (uint32_t& id : std::span(ids, count))
    {
        id = ++m_lastId;
        m_buffers[id] = {};
    }
    return true;
}

bool ScopeSession::Release(uint32_t count, const uint32_t* ids)
{
    size_t released = 0;
    // Known ids are released even when others are not. An id listed twice counts once, so {3, 3}
    // frees buffer 3 and still reports failure.
    for (const uint32_t id : std::span(ids, count))
        released += m_buffers.erase(id);
    return released == count;
}

bool ScopeSession::Queue(uint32_t id)
{
    // Queueing a finished buffer again discards its stream, whether or not it was read.
    Buffer* buffer = Find(id);
    if (buffer == nullptr || !m_recorder)
        return false;
    *buffer = {BufferState::Queued, {}};
    return true;
}

bool ScopeSession::Finish(uint32_t id, uint32_t* finished)
{
    Buffer* buffer = Find(id);
    if (buffer == nullptr || buffer->state == BufferState::Unused || !m_recorder)
        return false;
    // Only the first call after queueing takes the stream. Later ones leave it in place, so asking
    // again loses no frames.
    if (buffer->state == BufferState::Queued)
        *buffer = {BufferState::Finished, m_recorder->TakeStream()};
    *finished = 1;
    return true;
}

bool ScopeSession::GetSize(uint32_t id, uint32_t* size)
{
    const Buffer* buffer = Find(id);
    if (buffer == nullptr)
        return false;
    *size = buffer->Size();
    return true;
}

bool ScopeSession::Read(uint32_t id, uint32_t size, void* destination, uint32_t* copied)
{
    // A short destination gets the front of the stream, and a further call starts from the front
    // again.
    const Buffer* buffer = Find(id);
    if (buffer == nullptr || buffer->state != BufferState::Finished)
        return false;
    *copied = std::min(size, buffer->Size());
    std::copy_n(std::as_bytes(std::span(buffer->stream)).begin(), *copied, static_cast<std::byte*>(destination));
    return true;
}

bool ScopeSession::AnnounceDelimiter()
{
    if (m_recorder)
        m_recorder->AnnounceDelimiter();
    return m_recorder.has_value();
}

bool ScopeSession::MarkDelimiter(uint32_t id, uint32_t marker)
{
    if (Find(id) == nullptr || !m_recorder)
        return false;
    m_recorder->MarkDelimiter(marker);
    return true;
}

ScopeSession::Buffer* ScopeSession::Find(uint32_t id)
{
    const auto found = m_buffers.find(id);
    return found != m_buffers.end() ? &found->second : nullptr;
}

}  // namespace ZyvDriver::Workstation
