/*
 * Works out which program belongs where a given one is bound, and corrects the current program and
 * the pipeline stages to match. FindReplacedProgram leads from a name to the record that has a
 * replacement in the context's share group, and ChooseProgram picks one side of it.
 * FollowProgramOverrides corrects the bindings only after a change, while RelinkOverrideProgram
 * does it at once. Both rely on thread.currentProgram being kept equal to what is bound, since
 * other lookups start from it.
 */
#include "shim/runtime/overrides/ProgramBinding.h"

#include "shim/runtime/driver/SuspendedDriverStates.h"
#include "shim/runtime/overrides/PausedTransformFeedback.h"
#include "shim/runtime/overrides/ProgramQueries.h"
#include "shim/runtime/overrides/ShaderStages.h"
#include "shim/runtime/state/ShimLock.h"

#include <utility>

namespace ZyvShim
{

namespace
{

// The record that a deleted replacement served, unless GL has since given its name to another program.
ProgramOverrideRecord& OwnerOf(ProgramOverrideRecord& record, const ProfilerContextState& context)
{
    ProgramOverrideRecord* const owner = record.formerOwner;
    if (owner == nullptr || owner->shareGroup != context.shareGroup)
        return record;

    const SuspendedDriverStates suspended;
    // GL reports the delete status as true while a deleted program is still in use. A program that
    // has newly received the name reports false, and the stale link is dropped.
    if (ProgramHas(record.program, GL_DELETE_STATUS))
        return *owner;
    record.formerOwner = nullptr;
    return record;
}

// What belongs in the place of a program that is bound now.
GLuint ProgramInPlaceOf(ProfilerShimState& state, ProfilerThreadState& thread, GLuint program, bool inForce)
{
    const ProgramOverrideRecord* const record = FindReplacedProgram(state, thread, program);
    return record != nullptr ? ChooseProgram(*record, inForce) : program;
}

void CorrectBindings(ProfilerShimState& state, ProfilerThreadState& thread, bool inForce)
{
    const SuspendedDriverStates suspended;
    // With nothing bound this is 0, which has no record, so `wanted` is 0 as well and nothing is
    // bound.
    const GLuint bound = BoundProgram();
    thread.currentProgram = bound;
    if (const GLuint wanted = ProgramInPlaceOf(state, thread, bound, inForce); wanted != bound)
    {
        const PausedTransformFeedback paused;
        BindProgram(thread, wanted);
    }
    // The pipeline is corrected even while a program is bound over it, since it takes effect as
    // soon as that program is unbound.
    RedirectPipelineStages(state, thread, GetInteger(GL_PROGRAM_PIPELINE_BINDING), inForce);
}

}  // namespace

ProgramOverrideRecord* FindReplacedProgram(ProfilerShimState& state, ProfilerThreadState& thread, GLuint program)
{
    if (!ReplacementsExist(state))
        return nullptr;
    ProgramOverrideRecord* const named = FindProgramOverride(*state.programOverrides, &thread, program);
    const ProfilerContextState* const context = FindCurrentContextState(state, thread);
    if (named == nullptr || context == nullptr)
        return nullptr;

    // Contexts that share nothing use the same names for different programs.
    ProgramOverrideRecord& record = OwnerOf(*named, *context);
    // An inactive record is returned too, so that a bound replacement can be traced back. With
    // program 5, replacement 9 and the override off, 9 leads to this record and ChooseProgram
    // answers 5.
    return record.replacement != 0 && record.shareGroup == context->shareGroup ? &record : nullptr;
}

bool ProgramOverridesInForce(ProfilerShimState& state, ProfilerThreadState& thread)
{
    const ProfilerContextState* const context = FindCurrentContextState(state, thread);
    return context != nullptr && context->appliedOverrides.Test(Override::ProgramOverrides);
}

bool BindProgram(ProfilerThreadState& thread, GLuint program)
{
    // 0 needs no link, since it only unbinds.
    if (program != 0 && !IsLinked(program))
        return false;
    CallDriver<Entry::glUseProgram>(program);
    thread.currentProgram = program;
    return true;
}

void RedirectPipelineStages(ProfilerShimState& state, ProfilerThreadState& thread, GLuint pipeline, bool inForce)
{
    if (pipeline == 0)
        return;
    const SuspendedDriverStates suspended;
    for (const ShaderStage& stage : kShaderStages)
    {
        const GLuint attached = Query<Entry::glGetProgramPipelineiv>(pipeline, stage.type);
        const GLuint wanted = ProgramInPlaceOf(state, thread, attached, inForce);
        // A stage without a program gives 0 for both and is skipped. A stage whose wanted program
        // is not linked keeps what it has.
        if (wanted != attached && IsLinked(wanted))
            CallDriver<Entry::glUseProgramStages>(pipeline, stage.pipelineBit, wanted);
    }
}

void FollowProgramOverrides(ProfilerShimState& state, ProfilerThreadState& thread, ProfilerContextState& context)
{
    if (!ReplacementsExist(state))
        return;
    // The exchange stores the new generation whatever the outcome. If the context last saw 3 and
    // the state is at 4, this is true once, and false at the next call unless another override
    // changes.
    const bool changed =
        std::exchange(context.overrideGeneration, state.overrideGeneration) != state.overrideGeneration;
    if (changed || context.appliedOverrides.Differs(context.requestedOverrides, {Override::ProgramOverrides}))
        CorrectBindings(state, thread, context.requestedOverrides.Test(Override::ProgramOverrides));
}

void RelinkOverrideProgram(ProfilerShimState& state, ProfilerThreadState& thread, GLuint program)
{
    const ProgramOverrideRecord* const record = FindReplacedProgram(state, thread, program);
    if (record == nullptr || !record->active)
        return;

    const ShimLock lock;
    // Once the record is inactive, ChooseProgram gives the application's program, so the release
    // has to come before CorrectBindings. The raised generation makes other contexts follow at
    // their own turn.
    ReleaseProgramOverrides(*state.programOverrides, record->program);
    ++state.overrideGeneration;
    CorrectBindings(state, thread, ProgramOverridesInForce(state, thread));
}

}  // namespace ZyvShim
