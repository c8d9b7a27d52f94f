#pragma once

#include "platform/perfetto/ServiceConnection.h"
#include "platform/perfetto/SharedMemory.h"

#include <optional>

namespace perfetto::internal
{

// One instance's sequence of packets, on its way into a recording's buffer. Any thread may use it, and none waits
// for the service: a packet for which there is no room is dropped.
class TraceWriter
{
public:
    static constexpr uint16_t kMaxId = 32767;

    TraceWriter(std::shared_ptr<ServiceConnection> connection, std::shared_ptr<SharedMemory> memory, uint16_t id,
                uint32_t targetBuffer);

    uint16_t Id() const { return m_id; }

    // May add a field to the packet, to tell the reader that the one before was dropped.
    void Write(ProtoWriter& packet);

    void Flush();

    // Flushes for the last time. Later packets are dropped.
    void Close();

private:
    bool WriteToNewChunks(std::string_view packet);
    void CompleteOpenChunk();
    void Commit(const Chunk& chunk);

    const std::shared_ptr<ServiceConnection> m_connection;
    const std::shared_ptr<SharedMemory> m_memory;
    const uint16_t m_id;
    const uint32_t m_targetBuffer;

    // Guarded by the memory's mutex.
    std::optional<Chunk> m_openChunk;
    uint32_t m_nextChunkId = 0;  // after a gap in these, the service silently ignores the writer
    bool m_droppedPrevious = false;
    bool m_closed = false;
};

}  // namespace perfetto::internal
