#pragma once

#include "protocol/ByteReader.h"
#include "shim/runtime/utils/HeapBlock.h"

namespace ZyvShim
{

// A growable queue of bytes. One that cannot grow is left empty and without storage, and drops that write.
class ShimByteBuffer
{
public:
    ShimByteBuffer() { Reserve(kFirstCapacity); }

    // Valid until the next write.
    ZyvStream::Bytes Unread() const { return {m_storage.Data() + m_readOffset, m_writeOffset - m_readOffset}; }
    size_t Capacity() const { return m_capacity; }

    // Makes room for `size` bytes, the unread ones included.
    void Reserve(size_t size);

    // Room for `size` more bytes, or null. They join the queue at CommitWrite.
    uint8_t* BeginWrite(size_t size);
    void CommitWrite();

    void Append(ZyvStream::Bytes bytes);
    void Consume(size_t size);

    // Keeps the storage.
    void Clear();

    // For a scratch buffer: replaces the contents by `count` zeroed values. Null when there is no room.
    template <typename T>
    T* Refill(size_t count)
    {
        Clear();
        uint8_t* const room = BeginWrite(count * sizeof(T));
        std::fill_n(room, m_pendingLength, 0);
        CommitWrite();
        return reinterpret_cast<T*>(room);
    }

private:
    static constexpr size_t kFirstCapacity = 32;
    static constexpr size_t kMaxCapacity = size_t{1} << 31;

    void Grow(size_t size);
    void MoveUnreadTo(uint8_t* front);

    HeapBlock m_storage;
    size_t m_capacity = 0;  // 0 or a power of two
    size_t m_pendingLength = 0;
    size_t m_readOffset = 0;
    size_t m_writeOffset = 0;
};

}  // namespace ZyvShim
