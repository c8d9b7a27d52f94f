// What the shim asks GL about programs. Callers suspend the driver states.
#pragma once

#include "shim/runtime/driver/GLState.h"
#include "shim/runtime/overrides/ShimByteBuffer.h"

namespace ZyvShim
{

// A count or a length.
inline GLuint ProgramCount(GLuint program, GLenum name)
{
    return std::max(Query<Entry::glGetProgramiv>(program, name), 0);
}

// False, and no GL error, for a name that is no program's.
inline bool ProgramHas(GLuint program, GLenum flag)
{
    return program != 0 && CallDriver<Entry::glIsProgram>(program) != GL_FALSE &&
           Query<Entry::glGetProgramiv>(program, flag) != GL_FALSE;
}

inline bool IsLinked(GLuint program)
{
    return ProgramHas(program, GL_LINK_STATUS);
}

inline bool IsCompiled(GLuint shader)
{
    return Query<Entry::glGetShaderiv>(shader, GL_COMPILE_STATUS) != GL_FALSE;
}

// `role` is a shader type or GL_ACTIVE_PROGRAM. 0 when no pipeline is bound.
inline GLuint BoundPipelineProgram(GLenum role)
{
    const GLuint pipeline = GetInteger(GL_PROGRAM_PIPELINE_BINDING);
    return pipeline != 0 ? Query<Entry::glGetProgramPipelineiv>(pipeline, role) : 0;
}

// What glUseProgram has bound. A driver may report the bound pipeline's active program as the current one;
// binding that again would shut the pipeline out.
inline GLuint BoundProgram()
{
    const GLuint program = GetInteger(GL_CURRENT_PROGRAM);
    return ProgramHas(program, GL_PROGRAM_SEPARABLE) && program == BoundPipelineProgram(GL_ACTIVE_PROGRAM) ? 0
                                                                                                           : program;
}

// Room for any name of one kind in a program. It lasts until the scratch buffer is used again.
struct NameBuffer
{
    NameBuffer(ShimByteBuffer& scratch, GLuint program, GLenum maxLength)
        : size(static_cast<GLsizei>(ProgramCount(program, maxLength))),
          text(scratch.Refill<GLchar>(static_cast<size_t>(size) + 1))
    {
    }

    const GLsizei size;
    GLchar* const text;  // terminated whatever the driver writes; null when out of memory
};

// Calls `visit(name, location)` for each active attribute that has a location. False when out of memory.
template <typename Visit>
bool ForEachAttribute(GLuint program, ShimByteBuffer& scratch, Visit visit)
{
    const NameBuffer name(scratch, program, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH);
    if (name.text == nullptr)
        return false;
    for (GLuint index = 0, count = ProgramCount(program, GL_ACTIVE_ATTRIBUTES); index < count; ++index)
    {
        GLint arraySize = 0;
        GLenum type = GL_NONE;
        CallDriver<Entry::glGetActiveAttrib>(program, index, name.size, nullptr, &arraySize, &type, name.text);
        if (const GLint location = CallDriver<Entry::glGetAttribLocation>(program, name.text); location >= 0)
            visit(name.text, static_cast<GLuint>(location));
    }
    return true;
}

}  // namespace ZyvShim
