// The memory through which packets reach the service: pages, each of which we fill with one chunk.
#pragma once

#include "platform/perfetto/Descriptors.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

namespace perfetto::internal
{

// A page that is being filled with pieces: packets, or parts of one that is longer than a page. The service
// may copy it at any moment, so what has been published never changes.
class Chunk
{
public:
    // Takes a free page. `continuesPacket` says that the first piece goes on from the writer's previous chunk.
    Chunk(std::span<char> page, size_t pageIndex, uint16_t writerId, uint32_t chunkId, bool continuesPacket);

    static size_t MaxPieceSize(size_t pageSize);

    size_t PageIndex() const { return m_pageIndex; }
    bool HasRoomFor(size_t pieceSize) const;
    void Append(std::string_view piece);

    // Both give the page up to the service. The second is for a chunk whose only piece goes on in the next one.
    void Complete();
    void CompleteWithUnfinishedPiece(std::string_view piece);

private:
    void Copy(std::string_view piece);
    void PublishCount(uint16_t count);

    std::span<char> m_page;
    size_t m_pageIndex;
    size_t m_used;
    uint16_t m_pieceCount = 0;
    uint16_t m_flags;
};

class SharedMemory
{
public:
    // Null when the sizes are not ones that the protocol allows, or the file cannot be mapped.
    static std::shared_ptr<SharedMemory> Map(const FileDescriptor& file, uint32_t pageSizeKb);
    SharedMemory(std::span<char> mapping, size_t pageSize) : m_mapping(mapping), m_pageSize(pageSize) {}
    ~SharedMemory();
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

    size_t PageSize() const { return m_pageSize; }

    // Guards the pages and every writer of this memory. Taken inside an instance's lock.
    std::mutex& Mutex() { return m_mutex; }

    std::span<char> Page(size_t index) const { return m_mapping.subspan(index * m_pageSize, m_pageSize); }

    // Up to `count` pages. Only we take pages, so they stay free while the lock is held.
    std::vector<size_t> FindFreePages(size_t count) const;

private:
    std::mutex m_mutex;
    const std::span<char> m_mapping;
    const size_t m_pageSize;
};

}  // namespace perfetto::internal
