#include <ZyvProfiler/WyxMemory.h>

#include <cstdlib>
#include <cstring>

void* WyxCalloc(size_t size, uint32_t flags, WyxMemType)
{
    if (size == 0)
        return nullptr;
    return (flags & kWyxZeroFill) != 0 ? std::calloc(1, size) : std::malloc(size);
}

char* WyxStrDup(const char* text)
{
    return text != nullptr ? strdup(text) : nullptr;
}

void* WyxRealloc(void* block, size_t size, uint32_t, WyxMemType type)
{
    return block != nullptr ? std::realloc(block, size) : WyxCalloc(size, kWyxZeroFill, type);
}

void WyxFree(void* block, uint32_t)
{
    std::free(block);
}

void WyxAlignedFree(void* block, uint32_t)
{
    if (block == nullptr)
        return;
    void* start = nullptr;
    std::memcpy(&start, static_cast<char*>(block) - sizeof(start), sizeof(start));
    std::free(start);
}

void* operator new(size_t size, uint32_t flags, WyxMemType type, const char*, uint32_t) noexcept
{
    return WyxCalloc(size, flags, type);
}

void* operator new[](size_t size, uint32_t flags, WyxMemType type, const char*, uint32_t) noexcept
{
    return WyxCalloc(size, flags, type);
}

void operator delete(void* block, uint32_t, const char*, uint32_t) noexcept
{
    std::free(block);
}

void operator delete[](void* block, uint32_t, const char*, uint32_t) noexcept
{
    std::free(block);
}
