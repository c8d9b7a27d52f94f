/*
 * Keeps the unread bytes between a read and a write offset in one block. Room is made first by
 * sliding them to the front, then by moving to a larger power of two.
 */
#include "shim/runtime/overrides/ShimByteBuffer.h"

#include <bit>
#include <utility>

namespace ZyvShim
{

void ShimByteBuffer::Reserve(size_t size)
{
    if (size <= m_capacity - m_readOffset)
        return;
    // With 32 bytes of capacity, 20 consumed and 4 unread, a write of 10 needs 14, but only 12 lie
    // behind the read offset, so the 4 move.
    if (size <= m_capacity)
        MoveUnreadTo(m_storage.Data());
    else
        Grow(size);
}

uint8_t* ShimByteBuffer::BeginWrite(size_t size)
{
    // A size above the maximum goes in alone, so that adding the unread bytes cannot wrap it; Grow
    // then refuses it.
    Reserve(size <= kMaxCapacity ? Unread().size() + size : size);
    m_pendingLength = m_capacity != 0 ? size : 0;
    return m_storage.Data() + m_writeOffset;
}

void ShimByteBuffer::CommitWrite()
{
    m_writeOffset += std::exchange(m_pendingLength, 0);
}

void ShimByteBuffer::Append(ZyvStream::Bytes bytes)
{
    if (uint8_t* const room = BeginWrite(bytes.size()))
        std::ranges::copy(bytes, room);
    CommitWrite();
}

// What remains moves to the front only when the room is needed, so draining a long queue takes linear time.
void ShimByteBuffer::Consume(size_t size)
{
    m_readOffset += std::min(size, Unread().size());
}

void ShimByteBuffer::Clear()
{
    m_pendingLength = 0;
    m_readOffset = 0;
    m_writeOffset = 0;
}

void ShimByteBuffer::Grow(size_t size)
{
    HeapBlock larger;
    if (size <= kMaxCapacity && larger.Reserve(std::bit_ceil(size)))
    {
        MoveUnreadTo(larger.Data());
        m_capacity = std::bit_ceil(size);
    }
    else
    {
        Clear();
        m_capacity = 0;
    }
    m_storage = std::move(larger);
}

void ShimByteBuffer::MoveUnreadTo(uint8_t* front)
{
    const ZyvStream::Bytes unread = Unread();
    std::ranges::copy(unread, front);
    m_readOffset = 0;
    m_writeOffset = unread.size();
}

}  // namespace ZyvShim
