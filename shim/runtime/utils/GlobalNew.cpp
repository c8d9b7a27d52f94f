// The driver's components expect these of the library. A process usually binds the names to its own C++
// runtime instead, so nothing of ours may count on the zero fill.
#include <ZyvProfiler/WyxMemory.h>

#include <cstdlib>
#include <new>
#include <type_traits>

// A function that is declared as operator new may not return null, and the compiler relies on that. These two
// do, so they take its names only for the linker.
static_assert(std::is_same_v<size_t, unsigned long>, "the names say that the size is an unsigned long");
ZYV_EXPORT void* GlobalNew(size_t size) __asm__("_Znwm");
ZYV_EXPORT void* GlobalNewArray(size_t size) __asm__("_Znam");

void* GlobalNew(size_t size)
{
    return WyxCalloc(size, kWyxZeroFill, WyxMemTypeDefault);
}

void* GlobalNewArray(size_t size)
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
