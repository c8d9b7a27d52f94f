// The program and uniform calls. Where the host has replaced a program, they keep the replacement in step
// with it and in its place.
#include "shim/intercept/PlainWrapper.h"
#include "shim/intercept/WrapperTable.h"
#include "shim/runtime/driver/SuspendedDriverStates.h"
#include "shim/runtime/overrides/PausedTransformFeedback.h"
#include "shim/runtime/overrides/UniformRepeat.h"

namespace ZyvShim
{

namespace
{

// Lets the driver take note of the application's call without carrying it out.
template <Entry E, typename... Args>
void RecordOnly(Args... args)
{
    // State C is 0 only while the call is made, then returns to the value read here. If it was 0
    // already, neither switch is needed.
    const uint32_t stateC = CallDriver<Entry::kDrvSuspendStateC>();
    if (stateC != 0)
        CallDriver<Entry::kDrvSetSuspendStateC>(0U);
    CallDriver<E>(args...);
    if (stateC != 0)
        CallDriver<Entry::kDrvSetSuspendStateC>(stateC);
}

bool UniformsAreRepeated(const ProfilerShimState& state)
{
    return ReplacementsExist(state) && state.progOverrides;
}

// The two slow paths are out of line, so that the fast ones have no registers to save.
template <Entry E, typename... Values>
[[gnu::noinline]] void SetOverriddenUniform(ContextHandle handle, GLint location, Values... values)
{
    ProfilerShimState& state = GetProfilerShimState();
    ProfilerThreadState& thread = GetProfilerThreadState();
    // This path bypasses PlainWrapper, so it has to make the host's skip test itself.
    if (SkipsAllCalls<E>(state, thread))
        return;
    const ProgramOverrideRecord* const record = FindUniformTarget(state, thread);
    // No program needs the value repeated, so the application's call goes through as usual.
    if (record == nullptr)
        return Forward<E>(*thread.table, handle, location, values...);

    RecordOnly<E>(location, values...);
    // The location and element count are parameters because the same uniform can sit elsewhere, or
    // be shorter, in the other program. The values are captured by reference, so the setter must
    // not outlive this function.
    const auto set = [&](GLint at, GLint elements) {
        SetAtMost(
            elements, [&](auto... fitted) { CallDriver<E>(at, fitted...); }, values...);
    };
    SetUniformInBoth(state, thread, *record, location, UniformSetter(set));
}

template <Entry E, typename... Values>
[[gnu::noinline]] void SetOverriddenProgramUniform(ContextHandle handle, GLuint program, GLint location,
                                                   Values... values)
{
    ProfilerShimState& state = GetProfilerShimState();
    ProfilerThreadState& thread = GetProfilerThreadState();
    if (SkipsAllCalls<E>(state, thread))
        return;
    // The program is named in the call, so the application's own update can be forwarded whole
    // first. Only the repeat below needs special handling.
    Forward<E>(*thread.table, handle, program, location, values...);

    const ProgramOverrideRecord* const record = FindReplacedProgram(state, thread, program);
    // A program without a replacement, or a uniform without a counterpart, ends the work here.
    if (const auto uniform = record != nullptr ? UniformCounterpart(*record, location) : std::nullopt)
    {
        // Covers the repeated call only. The application's call above has been made outside it.
        const SuspendedDriverStates suspended;
        // Limits the values to the elements that the replacement's uniform has, which may be fewer
        // than the application passes.
        SetAtMost(
            uniform->place.elements,
            [&](auto... fitted) { CallDriver<E>(uniform->program, uniform->place.location, fitted...); }, values...);
    }
}

template <Entry E, typename... Values>
void Uniform(ContextHandle handle, GLint location, Values... values)
{
    // Both tests are cheap and must hold before the slow path is taken. A program known to be
    // untouched stays on the fast path even while replacements exist.
    if (UniformsAreRepeated(GetProfilerShimState()) && !IsCurrentProgramUntouched(PeekThreadState())) [[unlikely]]
        return SetOverriddenUniform<E>(handle, location, values...);
    PlainWrapper<E>(handle, location, values...);
}

template <Entry E, typename... Values>
void ProgramUniform(ContextHandle handle, GLuint program, GLint location, Values... values)
{
    // Unlike Uniform, this asks about the program named in the call, which need not be the current
    // one.
    if (UniformsAreRepeated(GetProfilerShimState()) && !IsUntouched(PeekThreadState().lookupRecord, program))
        [[unlikely]]
        return SetOverriddenProgramUniform<E>(handle, program, location, values...);
    PlainWrapper<E>(handle, program, location, values...);
}

// For a call whose last argument is the program to put to use. Returns the one that it really uses.
template <Entry E, typename... Where>
GLuint UseChosenProgram(ProfilerThreadState& thread, ContextHandle handle, GLuint program, Where... where)
{
    ProfilerShimState& state = GetProfilerShimState();
    const ProgramOverrideRecord* const record = FindReplacedProgram(state, thread, program);
    // ProgramOverridesInForce is consulted only if one of these flags is set and a record was
    // found.
    const bool allowed = state.hostOverride || state.progOverrides;
    const GLuint chosen =
        record != nullptr ? ChooseProgram(*record, allowed && ProgramOverridesInForce(state, thread)) : program;
    if (chosen == program)
    {
        Forward<E>(*thread.table, handle, where..., program);
        return program;
    }

    // The application's choice is recorded first, then the replacement is put to use. If program 5
    // gives way to 9, the driver is told of 5 by RecordOnly, then called with 9, and 9 is
    // returned.
    RecordOnly<E>(where..., program);
    const SuspendedDriverStates suspended;
    CallDriver<E>(where..., chosen);
    return chosen;
}

void UseProgram(ContextHandle handle, GLuint program)
{
    constexpr Entry kEntry = Entry::glUseProgram;
    ProfilerThreadState& thread = GetProfilerThreadState();
    // The thread keeps the program really in use, which may be the replacement. A skipped call
    // changes nothing in the driver, so the old value stays.
    if (!SkipsAllCalls<kEntry>(GetProfilerShimState(), thread))
        thread.currentProgram = UseChosenProgram<kEntry>(thread, handle, program);
}

void UseProgramStages(ContextHandle handle, GLuint pipeline, GLbitfield stages, GLuint program)
{
    constexpr Entry kEntry = Entry::glUseProgramStages;
    ProfilerThreadState& thread = GetProfilerThreadState();
    // The program moves behind `where` when the call is made, which restores the order pipeline,
    // stages, program. The result is dropped, since this call does not set the thread's current
    // program.
    if (!SkipsAllCalls<kEntry>(GetProfilerShimState(), thread))
        UseChosenProgram<kEntry>(thread, handle, program, pipeline, stages);
}

void UniformBlockBinding(ContextHandle handle, GLuint program, GLuint blockIndex, GLuint binding)
{
    constexpr Entry kEntry = Entry::glUniformBlockBinding;
    ProfilerShimState& state = GetProfilerShimState();
    ProfilerThreadState& thread = GetProfilerThreadState();
    if (SkipsAllCalls<kEntry>(state, thread))
        return;

    const ProgramOverrideRecord* const record = FindReplacedProgram(state, thread, program);
    // The block can have another index in the replacement, so it is looked up, while the binding
    // point stays the same for both programs.
    if (const auto block = record != nullptr ? BlockCounterpart(*record, blockIndex) : std::nullopt)
    {
        const SuspendedDriverStates suspended;
        // Destroyed before `suspended`, in reverse order of declaration. Both end with this block,
        // so the application's own call below is made outside them.
        const PausedTransformFeedback paused;
        CallDriver<kEntry>(block->program, block->place, binding);
    }
    Forward<kEntry>(*thread.table, handle, program, blockIndex, binding);
}

void LinkProgram(ContextHandle handle, GLuint program)
{
    // The host's skip test sits inside PlainWrapper, so this step comes before it and does not
    // depend on it.
    RelinkOverrideProgram(GetProfilerShimState(), GetProfilerThreadState(), program);
    PlainWrapper<Entry::glLinkProgram>(handle, program);
}

}  // namespace

void AddProgramWrappers(WrapperTable& table)
{
    // Each entry point in a family gets its own instance, so the slow paths can call the driver
    // through the same entry point.
    ForEachEntryOf<Family::Uniform>([&]<Entry E> { table.Set<E>(Uniform<E>); });
    ForEachEntryOf<Family::ProgramUniform>([&]<Entry E> { table.Set<E>(ProgramUniform<E>); });
    table.Set<Entry::glUseProgram>(UseProgram);
    table.Set<Entry::glUseProgramStages>(UseProgramStages);
    table.Set<Entry::glUniformBlockBinding>(UniformBlockBinding);
    table.Set<Entry::glLinkProgram>(LinkProgram);
}

}  // namespace ZyvShim
