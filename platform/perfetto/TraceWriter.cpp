/*
 * Turns packets into chunks in shared memory and tells the service which pages are ready. A packet
 * goes into the open chunk if it fits; otherwise that chunk is completed and committed, and the
 * packet starts on new pages. The memory's mutex is held throughout each public operation, and the
 * connection's own lock is taken inside it. Committing only queues a request, so a writer does not
 * wait for the service.
 */
#include "platform/perfetto/TraceWriter.h"

namespace perfetto::internal
{

namespace
{

constexpr uint32_t kPreviousPacketDroppedField = 42;

}  // namespace

TraceWriter::TraceWriter(std::shared_ptr<ServiceConnection> connection, std::shared_ptr<SharedMemory> memory,
                         uint16_t id, uint32_t targetBuffer)
    : m_connection(std::move(connection)), m_memory(std::move(memory)), m_id(id), m_targetBuffer(targetBuffer)
{
    m_connection->Call(
        Method::kRegisterTraceWriter,
        ProtoWriter().Number(WriterField::kWriterId, m_id).Number(WriterField::kTargetBuffer, m_targetBuffer));
}

void TraceWriter::Write(ProtoWriter& packet)
{
    const std::lock_guard lock(m_memory->Mutex());
    if (m_closed || packet.Bytes().empty())
        return;
    // The mark is added before the size is measured below, so it counts towards the room needed.
    // If this packet is dropped too, the flag is set again.
    if (std::exchange(m_droppedPrevious, false))
        packet.Number(kPreviousPacketDroppedField, 1);

    if (m_openChunk && m_openChunk->HasRoomFor(packet.Bytes().size()))
    {
        m_openChunk->Append(packet.Bytes());
        return;
    }
    CompleteOpenChunk();
    m_droppedPrevious = !WriteToNewChunks(packet.Bytes());
}

void TraceWriter::Flush()
{
    const std::lock_guard lock(m_memory->Mutex());
    CompleteOpenChunk();
}

void TraceWriter::Close()
{
    const std::lock_guard lock(m_memory->Mutex());
    CompleteOpenChunk();
    // Set under the lock, after the last commit, so no later Write can commit for a writer that is
    // unregistered.
    m_closed = true;
    m_connection->Call(Method::kUnregisterTraceWriter, ProtoWriter().Number(WriterField::kWriterId, m_id));
}

// Writes all of the packet or nothing. The last chunk stays open.
bool TraceWriter::WriteToNewChunks(std::string_view packet)
{
    const size_t pieceSize = Chunk::MaxPieceSize(m_memory->PageSize());
    // Rounds up: with pieces of 4075 bytes, a packet of 10000 takes 3, of 4075, 4075 and 1850
    // bytes.
    const size_t pieceCount = (packet.size() + pieceSize - 1) / pieceSize;
    const std::vector<size_t> pages = m_memory->FindFreePages(pieceCount);
    // Leaves before any chunk id is used, so a dropped packet makes no gap in the ids.
    if (pages.size() < pieceCount)
        return false;

    for (size_t i = 0; i < pieceCount; ++i)
    {
        Chunk chunk(m_memory->Page(pages[i]), pages[i], m_id, m_nextChunkId++, /*continuesPacket=*/i > 0);
        const std::string_view piece = packet.substr(i * pieceSize, pieceSize);
        if (i + 1 < pieceCount)
        {
            chunk.CompleteWithUnfinishedPiece(piece);
            Commit(chunk);
        }
        else
        {
            // The open chunk is a copy on the same page, and the piece is appended to the copy so
            // that its position and count stay current.
            m_openChunk.emplace(chunk).Append(piece);
        }
    }
    return true;
}

void TraceWriter::CompleteOpenChunk()
{
    if (!m_openChunk)
        return;
    // The page must be marked complete before the service is told of it.
    m_openChunk->Complete();
    Commit(*m_openChunk);
    m_openChunk.reset();
}

void TraceWriter::Commit(const Chunk& chunk)
{
    ProtoWriter entry;
    entry.Number(ChunkField::kPage, chunk.PageIndex())
        .Number(ChunkField::kChunkIndex, 0)
        .Number(ChunkField::kTargetBuffer, m_targetBuffer);
    m_connection->Call(Method::kCommitData, ProtoWriter().Nested(CommitField::kChunk, entry));
}

}  // namespace perfetto::internal
