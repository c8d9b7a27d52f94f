#pragma once

#include "protocol/ByteReader.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace ZyvProfiler
{

// A growable queue of bytes. Its owner does the locking.
//
// Sizes come from peers and files, so whatever may grow the buffer can fail, and then changes nothing.
class ByteBuffer
{
public:
    static constexpr uint32_t kInitialCapacity = 1024;
    static constexpr uint32_t kMaxCapacity = 1U << 31;

    ByteBuffer();

    // Makes room for `needed` bytes, counted from the first unread one.
    [[nodiscard]] bool EnsureCapacity(uint64_t needed);
    [[nodiscard]] bool Append(const void* source, uint32_t count);

    // Room for `count` more bytes, valid until the buffer next grows. Null for 0 and on failure.
    uint8_t* BeginWrite(uint32_t count);
    void EndWrite(uint32_t count) { m_write += count; }

    void Consume(uint32_t count) { m_read += count; }
    void Reset() { m_read = m_write = 0; }

    uint8_t* Data() { return m_storage.get() + m_read; }
    ZyvStream::Bytes Unread() const { return {m_storage.get() + m_read, Size()}; }
    uint32_t Size() const { return m_write - m_read; }
    uint32_t Capacity() const { return m_capacity; }

private:
    struct Free
    {
        void operator()(uint8_t* storage) const { std::free(storage); }
    };
    using Storage = std::unique_ptr<uint8_t, Free>;

    bool Grow(uint32_t needed);
    void MoveUnreadTo(uint8_t* destination);

    Storage m_storage;
    uint32_t m_capacity = 0;
    uint32_t m_read = 0;
    uint32_t m_write = 0;
};

}  // namespace ZyvProfiler
