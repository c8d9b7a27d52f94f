/*
 * Small drawing helpers that act on the current GL context. Colours arrive as bytes and pass
 * through Normalized, because GL takes them as floats: 255 becomes 1.0 and 51 becomes 0.2.
 */
#include "tests/support/gl/GlSupport.h"

namespace ZyvTest
{

namespace
{

std::array<GLfloat, 4> Normalized(Pixel color)
{
    constexpr GLfloat kFull = 255;
    return {color[0] / kFull, color[1] / kFull, color[2] / kFull, color[3] / kFull};
}

}  // namespace

GLuint UseColorProgram(Pixel color)
{
    const GLuint program = BuildProgram(kCoveringVertexShader, kUniformColorShader);
    // glUniform4fv writes to the current program, so this has to come first.
    glUseProgram(program);
    glUniform4fv(glGetUniformLocation(program, "color"), 1, Normalized(color).data());
    return program;
}

void DrawCoveringTriangle()
{
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

void ClearTo(Pixel color)
{
    const auto [red, green, blue, alpha] = Normalized(color);
    glClearColor(red, green, blue, alpha);
    glClear(GL_COLOR_BUFFER_BIT);
}

Pixel ReadPixel(int x, int y)
{
    return ReadPixels({1, 1}, x, y).front();
}

GLuint BindTextureFramebuffer(Size size)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // One level is all that the attachment below uses. Both objects stay bound on return, and the
    // viewport is not adjusted to the size.
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, size.width, size.height);

    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    return framebuffer;
}

}  // namespace ZyvTest
