/*
 * Draws an animated scene in two passes: coloured triangles on a ring go into a texture, then
 * squares showing that texture go to the default framebuffer. Construction builds both programs,
 * the shared corner and index buffers and the offscreen target, and leaves the buffers and the
 * texture bound. Drawing depends on those bindings, so other GL code in the same context must
 * restore them if it changes them.
 */
#include "examples/scene/Scene.h"

#include "examples/headless/Program.h"

#include <cmath>
#include <numbers>

namespace ZyvExample
{

namespace
{

// Location 0 must match the attribute set up in CreateGeometry. Corners run from -1 to 1 and
// become texture coordinates from 0 to 1. The matrix is given by columns and turns the corner
// counterclockwise before scaling; nothing corrects for the aspect ratio, so shapes stretch with
// the surface.
constexpr char kVertexShader[] = R"(#version 300 es
layout(location = 0) in vec2 corner;
uniform vec4 placement;  // centre, scale, angle
out vec2 uv;
void main()
{
    float c = cos(placement.w), s = sin(placement.w);
    uv = corner * 0.5 + 0.5;
    gl_Position = vec4(placement.xy + mat2(c, s, -s, c) * corner * placement.z, 0.0, 1.0);
})";

constexpr char kColorShader[] = R"(#version 300 es
precision mediump float;
uniform vec3 tint;
in vec2 uv;
out vec4 color;
void main() { color = vec4(tint * (0.5 + 0.5 * uv.y), 1.0); })";

constexpr char kTextureShader[] = R"(#version 300 es
precision mediump float;
uniform sampler2D picture;
in vec2 uv;
out vec4 color;
void main() { color = texture(picture, uv); })";

// A square; its first three corners are the triangle.
constexpr GLfloat kCorners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
// Two triangles that share the edge between corners 1 and 2, both counterclockwise.
constexpr GLubyte kSquareIndices[] = {0, 1, 2, 2, 1, 3};
constexpr GLsizei kTriangleCorners = 3;

// One row for each offscreen draw. If the count is raised without adding rows, the extra ones are
// zero and draw black.
constexpr GLfloat kTints[Scene::kOffscreenDraws][3] = {{1, 0.3F, 0.2F}, {0.3F, 1, 0.4F}, {0.3F, 0.5F, 1}};
constexpr float kTurn = 2 * std::numbers::pi_v<float>;
constexpr uint64_t kFramesPerTurn = 240;
constexpr float kRingRadius = 0.55F;
constexpr float kShapeScale = 0.3F;

void BeginPass(GLuint framebuffer, Size size, GLuint program, float brightness)
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // Set in each pass because the two targets differ in size.
    glViewport(0, 0, size.width, size.height);
    glClearColor(brightness, brightness, brightness, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The uniform calls that follow act on the program in use, so this must come before
    // PlaceOnRing.
    glUseProgram(program);
}

void PlaceOnRing(GLuint program, int index, int count, float angle)
{
    // Spreads the shapes evenly: with a count of 3, index 1 sits a third of a turn on, at about
    // (-0.28, 0.48) when the angle is 0. The same angle also turns the shape itself. A square's
    // corner reaches at most 0.55 + 0.3 * 1.414 = 0.97 from the centre, so it stays in view.
    const float position = angle + kTurn * static_cast<float>(index) / static_cast<float>(count);
    glUniform4f(glGetUniformLocation(program, "placement"), kRingRadius * std::cos(position),
                kRingRadius * std::sin(position), kShapeScale, position);
}

void CreateBuffer(GLenum target, const void* data, GLsizeiptr size)
{
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    // The buffer is left bound on purpose: its name is not kept, and later calls find it through
    // the binding.
    glBindBuffer(target, buffer);
    glBufferData(target, size, data, GL_STATIC_DRAW);
}

}  // namespace

Scene::Scene(Size size)
    : m_size(size),
      m_offscreenSize{(size.width + 1) / 2, (size.height + 1) / 2},
      m_colorProgram(BuildProgram(kVertexShader, kColorShader)),
      m_textureProgram(BuildProgram(kVertexShader, kTextureShader))
{
    CreateGeometry();
    CreateOffscreenTarget();
}

void Scene::Draw(uint64_t frame) const
{
    // The remainder keeps the number small enough for a float to hold exactly however long the
    // program runs. Frame 60 gives a quarter turn and frame 240 is back at 0.
    const float angle = kTurn * static_cast<float>(frame % kFramesPerTurn) / kFramesPerTurn;
    // Goes first because the main pass samples the texture drawn here.
    DrawOffscreenPass(-angle);
    DrawMainPass(angle);
}

void Scene::CreateGeometry()
{
    CreateBuffer(GL_ARRAY_BUFFER, kCorners, sizeof(kCorners));
    CreateBuffer(GL_ELEMENT_ARRAY_BUFFER, kSquareIndices, sizeof(kSquareIndices));
    // Takes its data from the buffer bound to GL_ARRAY_BUFFER at this moment, so it must follow
    // the buffer's creation.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(0);
}

void Scene::CreateOffscreenTarget()
{
    glGenTextures(1, &m_texture);
    // Stays bound to texture unit 0, which is what the sampler reads by default, as its uniform is
    // never set.
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, m_offscreenSize.width, m_offscreenSize.height);
    // The default filter chooses among mipmaps, and this texture has a single level.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);

    glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
}

void Scene::DrawOffscreenPass(float angle) const
{
    BeginPass(m_framebuffer, m_offscreenSize, m_colorProgram, 0.9F);
    for (int index = 0; index < kOffscreenDraws; ++index)
    {
        PlaceOnRing(m_colorProgram, index, kOffscreenDraws, angle);
        glUniform3fv(glGetUniformLocation(m_colorProgram, "tint"), 1, kTints[index]);
        glDrawArrays(GL_TRIANGLES, 0, kTriangleCorners);
    }
}

void Scene::DrawMainPass(float angle) const
{
    BeginPass(0, m_size, m_textureProgram, 0.1F);
    for (int index = 0; index < kMainDraws; ++index)
    {
        PlaceOnRing(m_textureProgram, index, kMainDraws, angle);
        // The size in bytes serves as the index count only because each index is one byte. The
        // null pointer is an offset into the bound index buffer.
        glDrawElements(GL_TRIANGLES, sizeof(kSquareIndices), GL_UNSIGNED_BYTE, nullptr);
    }
}

}  // namespace ZyvExample
