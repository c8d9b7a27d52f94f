// Which of a program and its replacement a context has bound. The replacement is, exactly while its record is
// active and the context has program overrides in force.
#pragma once

#include "shim/runtime/overrides/ProgramOverrideStore.h"
#include "shim/runtime/state/CurrentContext.h"

namespace ZyvShim
{

// Until a host has had a replacement built, program calls cost no lookup.
inline bool ReplacementsExist(const ProfilerShimState& state)
{
    return state.overrideGeneration != 0;
}

// The record of a program, or of a replacement, that has a replacement in the current context; else null.
ProgramOverrideRecord* FindReplacedProgram(ProfilerShimState& state, ProfilerThreadState& thread, GLuint program);

bool ProgramOverridesInForce(ProfilerShimState& state, ProfilerThreadState& thread);

inline GLuint ChooseProgram(const ProgramOverrideRecord& record, bool inForce)
{
    return inForce && record.active ? record.replacement : record.program;
}

// Binds a program, or with 0 none. False, and no GL error, when the application has deleted it or broken its
// link. The caller suspends the driver states and pauses transform feedback.
bool BindProgram(ProfilerThreadState& thread, GLuint program);

// Gives each stage of the pipeline the program that ChooseProgram names.
void RedirectPipelineStages(ProfilerShimState& state, ProfilerThreadState& thread, GLuint pipeline, bool inForce);

// At a frame end: corrects the context's bindings when an override or its own request for them has changed.
void FollowProgramOverrides(ProfilerShimState& state, ProfilerThreadState& thread, ProfilerContextState& context);

// Releases the override of a program that the application is about to link again. It comes before the link
// because a program whose link has failed cannot be bound, although it goes on working where it is.
void RelinkOverrideProgram(ProfilerShimState& state, ProfilerThreadState& thread, GLuint program);

}  // namespace ZyvShim
