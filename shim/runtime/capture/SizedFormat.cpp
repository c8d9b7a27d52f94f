/*
 * Finds a GL format by its channel sizes and component type. SizedFormatFromBits looks for the
 * table row with the same four bit counts and lets FormatOfType choose among its formats; without
 * such a row, the number of channels alone decides.
 */
#include "shim/runtime/capture/SizedFormat.h"

#include <algorithm>

namespace ZyvShim
{

namespace
{

// The formats that have the same channels, by component type.
struct FormatRow
{
    ChannelBits bits;
    // Stays ahead of the other formats, whose defaults copy it. A row that names one format, such
    // as GL_RGB565, thus gives it for every component type.
    GLenum other;
    GLenum signedInteger = other;
    GLenum unsignedInteger = other;
    GLenum floatingPoint = other;
    GLenum signedNormalized = other;
};

// Bits left out are 0, so {8} matches {8, 0, 0, 0}. The rows of 16 and 32 bits begin with an
// unsized format, which normalized components of those sizes get.
constexpr FormatRow kFormats[] = {
    {{8, 8, 8, 8}, GL_RGBA8, GL_RGBA8I, GL_RGBA8UI, GL_RGBA8, GL_RGBA8_SNORM},
    {{4, 4, 4, 4}, GL_RGBA4},
    {{5, 5, 5, 1}, GL_RGB5_A1},
    {{10, 10, 10, 2}, GL_RGB10_A2, GL_RGB10_A2, GL_RGB10_A2UI},
    {{16, 16, 16, 16}, GL_RGBA, GL_RGBA16I, GL_RGBA16UI, GL_RGBA16F},
    {{32, 32, 32, 32}, GL_RGBA, GL_RGBA32I, GL_RGBA32UI, GL_RGBA32F},
    {{8, 8, 8}, GL_RGB8, GL_RGB8I, GL_RGB8UI, GL_RGB8, GL_RGB8_SNORM},
    {{5, 6, 5}, GL_RGB565},
    {{9, 9, 9}, GL_RGB9_E5},
    {{11, 11, 10}, GL_R11F_G11F_B10F},
    {{16, 16, 16}, GL_RGB, GL_RGB16I, GL_RGB16UI, GL_RGB16F},
    {{32, 32, 32}, GL_RGB, GL_RGB32I, GL_RGB32UI, GL_RGB32F},
    {{8, 8}, GL_RG8, GL_RG8I, GL_RG8UI, GL_RG8, GL_RG8_SNORM},
    {{16, 16}, GL_RG, GL_RG16I, GL_RG16UI, GL_RG16F},
    {{32, 32}, GL_RG, GL_RG32I, GL_RG32UI, GL_RG32F},
    {{8}, GL_R8, GL_R8I, GL_R8UI, GL_R8, GL_R8_SNORM},
    {{16}, GL_RED, GL_R16I, GL_R16UI, GL_R16F},
    {{32}, GL_RED, GL_R32I, GL_R32UI, GL_R32F},
};

constexpr GLenum kUnsizedByChannelCount[] = {0, GL_RED, GL_RG, GL_RGB, GL_RGBA};

GLenum FormatOfType(const FormatRow& row, GLenum componentType)
{
    switch (componentType)
    {
    case GL_INT: return row.signedInteger;
    case GL_UNSIGNED_INT: return row.unsignedInteger;
    case GL_FLOAT: return row.floatingPoint;
    case GL_SIGNED_NORMALIZED: return row.signedNormalized;
    default: return row.other;
    }
}

}  // namespace

GLenum SizedFormatFromBits(ChannelBits bits, GLenum componentType)
{
    // The channels end at the first that is missing.
    const auto missing = std::ranges::find(bits, 0);
    // Works on the caller's copy: {8, 0, 8, 8} becomes {8, 0, 0, 0} and gives GL_R8 for normalized
    // components.
    std::fill(missing, bits.end(), 0);

    const FormatRow* const row = std::ranges::find(kFormats, bits, &FormatRow::bits);
    // {12, 12, 12, 12} has no row and four channels, so it gives GL_RGBA; four zeros give 0.
    if (row == std::end(kFormats))
        return kUnsizedByChannelCount[missing - bits.begin()];
    return FormatOfType(*row, componentType);
}

bool IsUnsizedFormat(GLenum internalFormat)
{
    switch (internalFormat)
    {
    // Includes each value of kUnsizedByChannelCount, so a fallback from SizedFormatFromBits is
    // recognised as unsized.
    case 0:
    case GL_RED:
    case GL_RG:
    case GL_RGB:
    case GL_RGBA:
    case GL_RED_INTEGER:
    case GL_RG_INTEGER:
    case GL_RGB_INTEGER:
    case GL_RGBA_INTEGER:
    case GL_ALPHA:
    case GL_LUMINANCE:
    case GL_LUMINANCE_ALPHA:
    case GL_DEPTH_COMPONENT:
    case GL_DEPTH_STENCIL: return true;
    default: return false;
    }
}

}  // namespace ZyvShim
