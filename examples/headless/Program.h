#pragma once

#include <GLES3/gl3.h>

#include <initializer_list>
#include <string_view>

namespace ZyvExample
{

struct ShaderSource
{
    GLenum stage;
    std::string_view text;
};

// A linked program of the current context, with its shaders still attached. Throws std::runtime_error with
// the compiler's log.
GLuint BuildProgram(std::initializer_list<ShaderSource> shaders);
GLuint BuildProgram(std::string_view vertex, std::string_view fragment);

}  // namespace ZyvExample
