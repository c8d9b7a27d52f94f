/*
 * Maps the service's shared file and fills its pages, using atomics in each page header to tell
 * the service how far it may read. A page goes from free to being written when a Chunk is
 * constructed, and to complete when the chunk is finished; FindFreePages looks for pages that are
 * free again. Within a chunk the bytes are always written before the count or state that announces
 * them. The mapping lasts as long as the SharedMemory object, so a Chunk must not outlive it.
 */
#include "platform/perfetto/SharedMemory.h"

#include "platform/perfetto/ProtoEncoding.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <atomic>
#include <bit>

namespace perfetto::internal
{

namespace
{

struct PageHeader
{
    std::atomic<uint32_t> state;
    uint32_t unused;
    uint32_t chunkId;
    uint16_t writerId;
    std::atomic<uint16_t> countAndFlags;
};
// The service reads these same bytes from its own process, so the size and order of the members
// are fixed.
static_assert(sizeof(PageHeader) == 16);

constexpr uint32_t kPageFree = 0;
constexpr uint32_t kLayoutOneChunk = 1U << 28;
constexpr uint32_t kPageBeingWritten = kLayoutOneChunk | 1;
constexpr uint32_t kPageComplete = kLayoutOneChunk | 3;

constexpr uint16_t kFirstPieceContinuesPrevious = 1U << 10;
constexpr uint16_t kLastPieceContinuesInNext = 1U << 11;

// When the service copies an unfinished chunk it leaves out the last piece counted. So we always count one
// more than we have written, and end the chunk with an empty piece to match.
constexpr size_t kEmptyPieceSize = 1;
// The count lies below the flag at bit 10, so it can be 1023 at most, and one of those is the
// extra piece.
constexpr uint16_t kMaxPieces = 1022;

constexpr size_t kKb = 1024;
constexpr size_t kMinPageSize = 4 * kKb;
constexpr size_t kMaxPageSize = 32 * kKb;
constexpr size_t kMaxMemorySize = 32 * kKb * kKb;

PageHeader& HeaderOf(std::span<char> page)
{
    return *reinterpret_cast<PageHeader*>(page.data());
}

bool IsValidLayout(size_t size, size_t pageSize)
{
    // A page of 12 KB is refused, for instance, because it is not a power of two. A zero page size
    // fails the first test, before it could reach the division.
    return std::has_single_bit(pageSize) && pageSize >= kMinPageSize && pageSize <= kMaxPageSize && size > 0 &&
           size <= kMaxMemorySize && size % pageSize == 0;
}

}  // namespace

Chunk::Chunk(std::span<char> page, size_t pageIndex, uint16_t writerId, uint32_t chunkId, bool continuesPacket)
    : m_page(page),
      m_pageIndex(pageIndex),
      m_used(sizeof(PageHeader)),
      m_flags(continuesPacket ? kFirstPieceContinuesPrevious : 0)
{
    // The header comes first, so that the service never finds the page in use under its previous one.
    PageHeader& header = HeaderOf(m_page);
    header.chunkId = chunkId;
    header.writerId = writerId;
    // Clears the count left by the page's previous chunk before the page is marked as in use.
    PublishCount(0);
    header.state.store(kPageBeingWritten, std::memory_order_release);
}

size_t Chunk::MaxPieceSize(size_t pageSize)
{
    // With 4096-byte pages this is 4096 - 16 - 4 - 1 = 4075.
    return pageSize - sizeof(PageHeader) - kPaddedLengthSize - kEmptyPieceSize;
}

bool Chunk::HasRoomFor(size_t pieceSize) const
{
    return m_pieceCount < kMaxPieces && m_used + kPaddedLengthSize + pieceSize + kEmptyPieceSize <= m_page.size();
}

void Chunk::Append(std::string_view piece)
{
    Copy(piece);
    // After the first piece this publishes 2, so a copy made now leaves out the uncounted second
    // and keeps the first.
    PublishCount(m_pieceCount + 1);
}

void Chunk::Complete()
{
    // A zero byte is a piece of length 0. It makes good the extra piece already counted, and
    // HasRoomFor has kept a byte for it.
    m_page[m_used] = 0;
    HeaderOf(m_page).state.store(kPageComplete, std::memory_order_release);
}

void Chunk::CompleteWithUnfinishedPiece(std::string_view piece)
{
    Copy(piece);
    m_flags |= kLastPieceContinuesInNext;
    // The exact count this time: the piece is whole and no empty one follows it.
    PublishCount(m_pieceCount);
    HeaderOf(m_page).state.store(kPageComplete, std::memory_order_release);
}

void Chunk::Copy(std::string_view piece)
{
    // The caller must have made sure that the piece fits. The bytes land beyond what has been
    // counted, so a reader ignores them until PublishCount.
    StorePaddedLength(&m_page[m_used], piece.size());
    m_used += kPaddedLengthSize;
    m_used += piece.copy(&m_page[m_used], piece.size());
    ++m_pieceCount;
}

void Chunk::PublishCount(uint16_t count)
{
    // Release order makes the piece's bytes visible to a reader that acquires the new count.
    HeaderOf(m_page).countAndFlags.store(count | m_flags, std::memory_order_release);
}

std::shared_ptr<SharedMemory> SharedMemory::Map(const FileDescriptor& file, uint32_t pageSizeKb)
{
    struct stat status = {};
    if (fstat(file.Get(), &status) != 0)
        return nullptr;
    const auto size = static_cast<size_t>(status.st_size);
    const size_t pageSize = pageSizeKb * kKb;
    if (!IsValidLayout(size, pageSize))
        return nullptr;

    // MAP_SHARED is what lets the service see our writes.
    void* mapping = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, file.Get(), 0);
    if (mapping == MAP_FAILED)
        return nullptr;
    return std::make_shared<SharedMemory>(std::span(static_cast<char*>(mapping), size), pageSize);
}

SharedMemory::~SharedMemory()
{
    munmap(m_mapping.data(), m_mapping.size());
}

std::vector<size_t> SharedMemory::FindFreePages(size_t count) const
{
    std::vector<size_t> pages;
    for (size_t index = 0; index < m_mapping.size() / m_pageSize && pages.size() < count; ++index)
    {
        // Acquire order keeps our writes to the page from taking effect before it was seen to be
        // free. Nothing is reserved here; a page is taken only when a Chunk is made on it.
        if (HeaderOf(Page(index)).state.load(std::memory_order_acquire) == kPageFree)
            pages.push_back(index);
    }
    return pages;
}

}  // namespace perfetto::internal
