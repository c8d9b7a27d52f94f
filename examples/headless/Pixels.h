#pragma once

#include "examples/headless/HeadlessContext.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ZyvExample
{

// Red, green, blue, alpha.
using Pixel = std::array<uint8_t, 4>;

// An area of the read framebuffer, bottom row first.
std::vector<Pixel> ReadPixels(Size size, int x = 0, int y = 0);

}  // namespace ZyvExample
