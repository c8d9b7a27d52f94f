/*
 * Copies a rectangle out of the framebuffer; at four bytes a pixel, rows need no padding under
 * GL's default alignment.
 */
#include "examples/headless/Pixels.h"

#include <GLES3/gl3.h>

namespace ZyvExample
{

std::vector<Pixel> ReadPixels(Size size, int x, int y)
{
    std::vector<Pixel> pixels(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
    glReadPixels(x, y, size.width, size.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

}  // namespace ZyvExample
