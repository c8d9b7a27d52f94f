#pragma once

#include "examples/headless/HeadlessContext.h"

#include <GLES3/gl3.h>

#include <cstdint>

namespace ZyvExample
{

// Spinning triangles are drawn into a texture of half the size, which is then shown on a ring of cards.
// Each of the two passes is one clear and its draws. The GL objects go with the context.
class Scene
{
public:
    static constexpr int kPasses = 2;
    static constexpr int kOffscreenDraws = 3;
    static constexpr int kMainDraws = 5;
    static constexpr int kDraws = kOffscreenDraws + kMainDraws;
    static constexpr int kClears = kPasses;

    // `size` is that of the current context's surface.
    explicit Scene(Size size);

    Size OffscreenSize() const { return m_offscreenSize; }

    // The picture depends on nothing but the frame's number.
    void Draw(uint64_t frame) const;

private:
    void CreateGeometry();
    void CreateOffscreenTarget();
    void DrawOffscreenPass(float angle) const;
    void DrawMainPass(float angle) const;

    Size m_size;
    Size m_offscreenSize;
    GLuint m_colorProgram;
    GLuint m_textureProgram;
    GLuint m_texture = 0;
    GLuint m_framebuffer = 0;
};

}  // namespace ZyvExample
