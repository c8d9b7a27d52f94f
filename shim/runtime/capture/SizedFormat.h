// Naming a colour format of which GL tells only the channels.
#pragma once

#include <ZyvProfiler/DriverInterface.h>

#include <array>

namespace ZyvShim
{

// Red, green, blue, alpha.
using ChannelBits = std::array<GLint, 4>;

// The sized format with these channels, else the unsized one. 0 without a red channel.
GLenum SizedFormatFromBits(ChannelBits bits, GLenum componentType);

// True also for 0, the format of a window.
bool IsUnsizedFormat(GLenum internalFormat);

}  // namespace ZyvShim
