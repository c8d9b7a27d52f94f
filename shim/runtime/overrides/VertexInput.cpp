/*
 * Asks GL whether any attribute of the application's vertex program is fed from a buffer object.
 * The program is the bound one, or else the vertex stage of the bound pipeline, traced back from a
 * replacement to the original.
 */
#include "shim/runtime/overrides/VertexInput.h"

#include "shim/runtime/driver/SuspendedDriverStates.h"
#include "shim/runtime/overrides/ProgramBinding.h"
#include "shim/runtime/overrides/ProgramQueries.h"

namespace ZyvShim
{

namespace
{

GLuint ApplicationVertexProgram(ProfilerShimState& state, ProfilerThreadState& thread)
{
    const GLuint bound = BoundProgram();
    const GLuint program = bound != 0 ? bound : BoundPipelineProgram(GL_VERTEX_SHADER);
    const ProgramOverrideRecord* const record = FindReplacedProgram(state, thread, program);
    // An original that is not linked gives way to the program found bound.
    return record != nullptr && IsLinked(record->program) ? record->program.load() : program;
}

bool IsFedFromBuffer(GLuint location)
{
    // Both tests are needed: a disabled array keeps its buffer binding, and an enabled one can
    // read client memory.
    return Query<Entry::glGetVertexAttribiv>(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED) != GL_FALSE &&
           Query<Entry::glGetVertexAttribiv>(location, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING) != 0;
}

}  // namespace

bool OverrideUsesVertexBuffer(ProfilerShimState& state, ProfilerThreadState& thread)
{
    const SuspendedDriverStates suspended;
    const GLuint program = ApplicationVertexProgram(state, thread);
    if (program == 0)
        return false;

    bool found = false;
    ShimByteBuffer names;
    ForEachAttribute(program, names,
                     [&](const GLchar*, GLuint location) { found = found || IsFedFromBuffer(location); });
    return found;
}

}  // namespace ZyvShim
