#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace ZyvShim
{

// Storage for a size that comes from the host or the driver, whose allocation may fail.
class HeapBlock
{
public:
    // Makes room for `size` bytes. A block that has to grow loses its contents and is zero-filled;
    // one that cannot is left empty.
    [[nodiscard]] bool Reserve(size_t size)
    {
        if (size <= m_capacity)
            return true;
        m_data.reset(static_cast<uint8_t*>(std::calloc(1, size)));
        m_capacity = m_data ? size : 0;
        return m_data != nullptr;
    }

    uint8_t* Data() const { return m_data.get(); }

    // For blocks that hold an array of plain records.
    template <typename T>
    T* As() const
    {
        return reinterpret_cast<T*>(m_data.get());
    }

private:
    struct Free
    {
        void operator()(uint8_t* data) const { std::free(data); }
    };

    std::unique_ptr<uint8_t, Free> m_data;
    size_t m_capacity = 0;
};

}  // namespace ZyvShim
