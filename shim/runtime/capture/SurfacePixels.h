// Reading a draw surface back, whatever its format and its number of samples.
#pragma once

#include "shim/runtime/capture/DrawSurface.h"

namespace ZyvShim
{

struct Pixel
{
    uint8_t channels[4];
};

// Fills width x height pixels with red, green, blue and alpha, bottom row first, and leaves the GL state as it
// was. False when GL cannot give the surface in that form. The caller has to hold an UnnoticedGLCalls.
bool ReadSurfacePixels(const DrawSurface& surface, Pixel* pixels);

}  // namespace ZyvShim
