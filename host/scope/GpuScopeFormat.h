// What differs between the versions of a GPU scope stream.
//
// A stream is made of little-endian 32-bit words: a header, then packets to the end of the data. A packet is a type
// word and a body. It carries no length: that follows from the type, the version and the header's counter count.
#pragma once

#include <cstddef>
#include <cstdint>

// Some bits of a word. The default has none, which stands for a field that a version lacks, and reads as 0.
class GpuScopeBits
{
public:
    constexpr GpuScopeBits() = default;
    constexpr GpuScopeBits(uint32_t first, uint32_t last) : m_shift(first), m_mask((2u << (last - first)) - 1) {}

    constexpr bool IsPresent() const { return m_mask != 0; }
    constexpr uint32_t Of(uint32_t word) const { return (word >> m_shift) & m_mask; }

private:
    uint32_t m_shift = 0;
    uint32_t m_mask = 0;
};

// The first word of Stage and Drawcall packets.
struct GpuScopeEventFormat
{
    GpuScopeBits stage;
    GpuScopeBits event;
    GpuScopeBits drawtype;
    GpuScopeBits drawId;
};

// The flags word of Surface packets.
struct GpuScopeSurfaceFlags
{
    GpuScopeBits renderMode;
    GpuScopeBits subdivision;  // the bucket id of family 1, the subpass index of family 2
    GpuScopeBits tiledMask;
    GpuScopeBits compressedMask;
};

struct GpuScopeSurfaceFormat
{
    bool hasBins = true;            // without them there is no flags word either
    uint32_t depthStencilUnit = 1;  // how many bits the packet's 1 stands for
    uint32_t colorUnit = 1;
    GpuScopeSurfaceFlags flags;
    size_t additionalWords = 0;
};

struct GpuScopeFormat
{
    GpuScopeEventFormat events;
    GpuScopeSurfaceFormat surface;
};

// Null for a family or version that is not supported.
const GpuScopeFormat* FindGpuScopeFormat(uint32_t api, uint32_t version);
