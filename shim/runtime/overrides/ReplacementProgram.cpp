/*
 * Builds a program from the host's sources and gives it the interface of the program it replaces.
 * BuildReplacement turns away programs that could not be bound again, compiles the sources, copies
 * attribute locations and feedback varyings, links, and last copies uniform values and block
 * bindings. The order matters: GL takes up the first two only at a link, while uniform locations
 * exist only once a program is linked. The static scratch buffers are shared between calls.
 */
#include "shim/runtime/overrides/ReplacementProgram.h"

#include "shim/runtime/overrides/FreshProgram.h"
#include "shim/runtime/overrides/ProgramQueries.h"
#include "shim/runtime/overrides/ReplacementUniforms.h"
#include "shim/runtime/utils/Immortal.h"

namespace ZyvShim
{

using namespace ZyvStream;

namespace
{

// A program that was deleted, or linked again in vain, works only until it is unbound. Building unbinds it.
bool CanBeBoundAgain(GLuint program)
{
    return IsLinked(program) && !ProgramHas(program, GL_DELETE_STATUS);
}

bool CopyAttributeLocations(GLuint program, GLuint replacement)
{
    static Immortal<ShimByteBuffer> scratch;
    return ForEachAttribute(program, scratch.value, [&](const GLchar* name, GLuint location) {
        CallDriver<Entry::glBindAttribLocation>(replacement, location, name);
    });
}

bool CopyFeedbackVaryings(GLuint program, GLuint replacement)
{
    const GLuint count = ProgramCount(program, GL_TRANSFORM_FEEDBACK_VARYINGS);
    // Has to come before the length check below: a program without varyings also reports a longest
    // name of 0, which counts there as failure.
    if (count == 0)
        return true;

    static Immortal<ShimByteBuffer> textScratch;
    static Immortal<ShimByteBuffer> nameScratch;
    const size_t maxLength = ProgramCount(program, GL_TRANSFORM_FEEDBACK_VARYING_MAX_LENGTH);
    auto* const text = textScratch.value.Refill<GLchar>(count * maxLength);
    auto* const names = nameScratch.value.Refill<GLchar*>(count);
    if (maxLength == 0 || text == nullptr || names == nullptr)
        return false;

    for (GLuint index = 0; index < count; ++index)
    {
        GLsizei arraySize = 0;
        GLenum type = GL_NONE;
        // Each name gets a slot of maxLength characters, which includes the terminator: with 3
        // varyings and a maxLength of 16, the slots begin at 0, 16 and 32.
        names[index] = text + index * maxLength;
        CallDriver<Entry::glGetTransformFeedbackVarying>(program, index, static_cast<GLsizei>(maxLength), nullptr,
                                                         &arraySize, &type, names[index]);
    }
    const GLenum mode = Query<Entry::glGetProgramiv>(program, GL_TRANSFORM_FEEDBACK_BUFFER_MODE);
    CallDriver<Entry::glTransformFeedbackVaryings>(replacement, static_cast<GLsizei>(count), names, mode);
    return true;
}

// The stand-in of a separable program has to fit into the same pipelines, whatever the host says.
FreshProgram CompileOverrideProgram(GLuint program, const SourceRequest<OverrideRequest>& request)
{
    return {request.sources,
            request.header.separable == kSeparableProgram || ProgramHas(program, GL_PROGRAM_SEPARABLE)};
}

bool LinkOverrideProgram(GLuint program, GLuint replacement)
{
    if (!CopyAttributeLocations(program, replacement) || !CopyFeedbackVaryings(program, replacement))
        return false;
    CallDriver<Entry::glLinkProgram>(replacement);
    return IsLinked(replacement) && CopyUniforms(program, replacement);
}

}  // namespace

GLuint BuildReplacement(GLuint program, const SourceRequest<OverrideRequest>& request)
{
    const GLuint bound = BoundProgram();
    // The bound program is checked too, because copying the uniform values binds the replacement
    // for a while and then binds this one again. 0 means that none is bound.
    if (!CanBeBoundAgain(program) || (bound != 0 && !CanBeBoundAgain(bound)))
        return 0;
    FreshProgram fresh = CompileOverrideProgram(program, request);
    return fresh.Compiled() && LinkOverrideProgram(program, fresh.Name()) ? fresh.Keep() : 0;
}

}  // namespace ZyvShim
