// Rendering in tests. To go through the shim, set ZYV_DRIVER_LEVEL before the process's first EGL call.
// ZYV_SCENE is the path of the example scene, and ZYV_DRIVER_DIR the driver's folder.
#pragma once

#include <ZyvProfiler/DriverInterface.h>

#include "examples/headless/HeadlessContext.h"
#include "examples/headless/Pixels.h"
#include "examples/headless/Program.h"

namespace ZyvTest
{

using ZyvExample::BuildProgram;
using ZyvExample::HeadlessContext;
using ZyvExample::HeadlessDisplay;
using ZyvExample::Pixel;
using ZyvExample::ReadPixels;
using ZyvExample::Size;

inline constexpr Pixel kRed = {255, 0, 0, 255};
inline constexpr Pixel kGreen = {0, 255, 0, 255};
inline constexpr Pixel kBlue = {0, 0, 255, 255};
inline constexpr Pixel kBlack = {0, 0, 0, 255};

// Covers the viewport with one triangle, and needs no vertex data.
inline constexpr char kCoveringVertexShader[] = R"(#version 300 es
void main() { gl_Position = vec4(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0, 0.0, 1.0); })";

inline constexpr char kUniformColorShader[] = R"(#version 300 es
precision mediump float;
uniform vec4 color;
out vec4 result;
void main() { result = color; })";

// Builds a program of the two shaders above, makes it current and sets its colour.
GLuint UseColorProgram(Pixel color);

// One draw of three vertices, for kCoveringVertexShader.
void DrawCoveringTriangle();

void ClearTo(Pixel color);
Pixel ReadPixel(int x = 0, int y = 0);

// Binds a new framebuffer whose colour attachment is a new RGBA8 texture, and returns its name.
GLuint BindTextureFramebuffer(Size size);

}  // namespace ZyvTest
