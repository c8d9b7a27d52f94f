/*
 * Builds a GL program from shader sources and owns the GL objects until the caller takes the
 * program over. The constructor creates the program, then compiles and attaches a shader for each
 * source that is not empty; linking is left to the caller. The destructor deletes the shaders, and
 * the program too unless Keep has handed it out.
 */
#include "shim/runtime/overrides/FreshProgram.h"

#include "shim/runtime/overrides/ProgramQueries.h"

#include <utility>

namespace ZyvShim
{

namespace
{

bool Compile(GLuint shader, std::string_view source)
{
    // The length goes along because a string_view need not be terminated.
    const GLchar* const text = source.data();
    const auto length = static_cast<GLint>(source.size());
    CallDriver<Entry::glShaderSource>(shader, 1, &text, &length);
    CallDriver<Entry::glCompileShader>(shader);
    return IsCompiled(shader);
}

}  // namespace

FreshProgram::FreshProgram(const ShaderSources& sources, bool separable)
    : m_program(CallDriver<Entry::glCreateProgram>())
{
    if (m_program == 0)
        return;
    // This parameter takes effect at the next link, so it has to be set before the caller links.
    if (separable)
        CallDriver<Entry::glProgramParameteri>(m_program, GL_PROGRAM_SEPARABLE, GL_TRUE);
    m_compiled = CompileStages(sources);
}

FreshProgram::~FreshProgram()
{
    for (const GLuint shader : m_shaders)
    {
        if (shader == 0)
            continue;
        // After Keep the shaders stay attached, and GL only flags them for deletion.
        if (m_program != 0)
            CallDriver<Entry::glDetachShader>(m_program, shader);
        CallDriver<Entry::glDeleteShader>(shader);
    }
    if (m_program != 0)
        CallDriver<Entry::glDeleteProgram>(m_program);
}

GLuint FreshProgram::Keep()
{
    return std::exchange(m_program, 0);
}

// It goes on after a stage that does not compile, so that each has its log.
bool FreshProgram::CompileStages(const ShaderSources& sources)
{
    bool compiled = true;
    for (size_t stage = 0; stage < sources.size(); ++stage)
    {
        if (sources[stage].empty())
            continue;
        const GLuint shader = CallDriver<Entry::glCreateShader>(kShaderStages[stage].type);
        if (shader == 0)
        {
            TakeGLError();  // the context has no such stage
            return false;
        }
        m_shaders[stage] = shader;
        // Compile stands first so that an earlier failure does not skip it.
        compiled = Compile(shader, sources[stage]) && compiled;
        CallDriver<Entry::glAttachShader>(m_program, shader);
    }
    return compiled;
}

}  // namespace ZyvShim
