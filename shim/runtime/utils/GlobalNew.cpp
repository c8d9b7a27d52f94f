// The driver's components expect these of the library. A process usually binds the names to its own C++
// runtime instead, so nothing of ours may count on the zero fill.
#include <ZyvProfiler/WyxMemory.h>

#include <cstdlib>
#include <new>

void* operator new(size_t size)
{
    return WyxCalloc(size, kWyxZeroFill, WyxMemTypeDefault);
}

void* operator new[](size_t size)
{
    return WyxCalloc(size, kWyxZeroFill, WyxMemTypeDefault);
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete[](void* block) noexcept
{
    std::free(block);
}

ZYV_EXPORT void operator delete(void* block, size_t) noexcept
{
    std::free(block);
}

ZYV_EXPORT void operator delete[](void* block, size_t) noexcept
{
    std::free(block);
}
