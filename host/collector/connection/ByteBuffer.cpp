/*
 * Keeps its bytes in one block, with the unread ones between m_read and m_write. Append reserves
 * room with BeginWrite, copies and commits with EndWrite. Room is made by sliding the unread bytes
 * to the front if the block is large enough, and otherwise by moving them to a bigger one.
 */
#include "host/collector/connection/ByteBuffer.h"

#include <bit>
#include <cstring>

namespace ZyvProfiler
{

ByteBuffer::ByteBuffer()
{
    Grow(kInitialCapacity);
}

bool ByteBuffer::EnsureCapacity(uint64_t needed)
{
    // With a capacity of 1024 and m_read at 1000, 24 bytes fit as things are, while 100 need the
    // slide.
    if (needed <= m_capacity - m_read)
        return true;
    if (needed > m_capacity)
        return needed <= kMaxCapacity && Grow(static_cast<uint32_t>(needed));
    MoveUnreadTo(m_storage.get());
    return true;
}

bool ByteBuffer::Append(const void* source, uint32_t count)
{
    if (source == nullptr || count == 0)
        return true;
    uint8_t* const destination = BeginWrite(count);
    if (destination == nullptr)
        return false;
    std::memcpy(destination, source, count);
    EndWrite(count);
    return true;
}

uint8_t* ByteBuffer::BeginWrite(uint32_t count)
{
    // Added in 64 bits, so the sum cannot wrap round.
    if (count == 0 || !EnsureCapacity(uint64_t{Size()} + count))
        return nullptr;
    return m_storage.get() + m_write;
}

bool ByteBuffer::Grow(uint32_t needed)
{
    // Rounds up to a power of two: 1500 becomes 2048.
    const uint32_t capacity = std::bit_ceil(needed);
    Storage storage(static_cast<uint8_t*>(std::malloc(capacity)));
    if (!storage)
        return false;
    // Copied first, because assigning m_storage frees the old block.
    MoveUnreadTo(storage.get());
    m_storage = std::move(storage);
    m_capacity = capacity;
    return true;
}

void ByteBuffer::MoveUnreadTo(uint8_t* destination)
{
    const uint32_t size = Size();
    if (size != 0)
        std::memmove(destination, Data(), size);
    m_read = 0;
    m_write = size;
}

}  // namespace ZyvProfiler
