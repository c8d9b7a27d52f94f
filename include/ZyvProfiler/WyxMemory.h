// Allocation functions for the other components of the driver. Each returns null on failure and for size 0.
//
// The library also exports the global operator new and operator delete, with the same two rules; its
// operator new always zero-fills.
#pragma once

#include <ZyvProfiler/Export.h>

#include <cstddef>
#include <cstdint>

// Accepted and ignored.
enum WyxMemType : uint32_t
{
    WyxMemTypeDefault = 0,
};

// In `flags`: the block is filled with zeros.
inline constexpr uint32_t kWyxZeroFill = 1;

ZYV_EXPORT void* WyxCalloc(size_t size, uint32_t flags, WyxMemType type);

// Null for a null text.
ZYV_EXPORT char* WyxStrDup(const char* text);

// Resizes a block. Without one it returns a new, zero-filled block.
ZYV_EXPORT void* WyxRealloc(void* block, size_t size, uint32_t flags, WyxMemType type);

ZYV_EXPORT void WyxFree(void* block, uint32_t flags);

// Frees a block that was carved out of a larger one, whose address is stored just before it.
ZYV_EXPORT void WyxAlignedFree(void* block, uint32_t flags);

// As WyxCalloc and WyxFree. `file` and `line` are ignored.
ZYV_EXPORT void* operator new(size_t size, uint32_t flags, WyxMemType type, const char* file, uint32_t line) noexcept;
ZYV_EXPORT void* operator new[](size_t size, uint32_t flags, WyxMemType type, const char* file, uint32_t line) noexcept;
ZYV_EXPORT void operator delete(void* block, uint32_t flags, const char* file, uint32_t line) noexcept;
ZYV_EXPORT void operator delete[](void* block, uint32_t flags, const char* file, uint32_t line) noexcept;
