/*
 * Compiles shader sources and links them into one program, turning a failed compile or link into
 * an exception that carries GL's own log. The overload for two sources forwards to the one for a
 * list, which compiles and attaches each shader before it links. One helper checks both steps.
 */
#include "examples/headless/Program.h"

#include <stdexcept>

namespace ZyvExample
{

namespace
{

constexpr GLsizei kLogSize = 4096;

// Shader and program queries share their signatures, so the caller passes the pair that fits the
// object.
void RequireStatus(GLuint object, GLenum status, decltype(glGetShaderiv) query, decltype(glGetShaderInfoLog) getLog)
{
    GLint succeeded = GL_FALSE;
    query(object, status, &succeeded);
    if (succeeded != GL_FALSE)
        return;
    char log[kLogSize] = {};
    getLog(object, kLogSize, nullptr, log);
    throw std::runtime_error(log);
}

GLuint Compile(const ShaderSource& source)
{
    const GLuint shader = glCreateShader(source.stage);
    const char* text = source.text.data();
    // GL is told the length because a string_view need not end in a zero byte.
    const auto length = static_cast<GLint>(source.text.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    RequireStatus(shader, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog);
    return shader;
}

}  // namespace

GLuint BuildProgram(std::initializer_list<ShaderSource> shaders)
{
    const GLuint program = glCreateProgram();
    for (const ShaderSource& source : shaders)
    {
        const GLuint shader = Compile(source);
        glAttachShader(program, shader);
        glDeleteShader(shader);  // it goes with the program
    }
    glLinkProgram(program);
    RequireStatus(program, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog);
    return program;
}

GLuint BuildProgram(std::string_view vertex, std::string_view fragment)
{
    return BuildProgram({{GL_VERTEX_SHADER, vertex}, {GL_FRAGMENT_SHADER, fragment}});
}

}  // namespace ZyvExample
