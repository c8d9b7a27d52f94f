/*
 * Finds whether the current program has a replacement that needs the same uniform, and sets it in
 * both by binding each in turn. SetUniformInBoth depends on thread.currentProgram, which
 * FindUniformTarget refreshes from GL.
 */
#include "shim/runtime/overrides/UniformRepeat.h"

#include "shim/runtime/driver/SuspendedDriverStates.h"
#include "shim/runtime/overrides/PausedTransformFeedback.h"
#include "shim/runtime/overrides/ProgramQueries.h"

namespace ZyvShim
{

const ProgramOverrideRecord* FindUniformTarget(ProfilerShimState& state, ProfilerThreadState& thread)
{
    const ProgramOverrideRecord* const believed = GetCurrentProgramOverride(*state.programOverrides, thread);
    if (believed != nullptr && believed->IsUntouched(thread.currentProgram))
        return nullptr;

    // The shim is about to bind programs, so it goes by what GL says and not by what it has seen.
    const SuspendedDriverStates suspended;
    const GLuint bound = BoundProgram();
    thread.currentProgram = bound;
    const GLuint target = bound != 0 ? bound : BoundPipelineProgram(GL_ACTIVE_PROGRAM);
    const ProgramOverrideRecord* const record = FindReplacedProgram(state, thread, target);
    return record != nullptr && !record->IsUntouched(target) ? record : nullptr;
}

void SetUniformInBoth(ProfilerShimState& state, ProfilerThreadState& thread, const ProgramOverrideRecord& record,
                      GLint location, UniformSetter set)
{
    // Read before the binds below. With 0 here the uniform belongs to a pipeline's active program,
    // and binding 0 at the end makes GL use that pipeline again.
    const bool usesPipeline = thread.currentProgram == 0;
    const SuspendedDriverStates suspended;
    const PausedTransformFeedback paused;

    if (BindProgram(thread, record.program))
        set(location);
    // The replacement can have the uniform at another location and with fewer elements, so both
    // come from its own place. Without a counterpart only the application's program is set.
    if (const auto uniform = UniformCounterpart(record, location); uniform && BindProgram(thread, uniform->program))
        set(uniform->place.location, uniform->place.elements);

    const GLuint wanted = usesPipeline ? 0 : ChooseProgram(record, ProgramOverridesInForce(state, thread));
    if (wanted != thread.currentProgram)
        BindProgram(thread, wanted);
}

}  // namespace ZyvShim
