/*
 * Takes override requests off the queue and carries each out on the record of its program. An
 * install request has a replacement built, its locations mapped and the record made active;
 * another action switches the record off. The new program is not bound here: a raised
 * overrideGeneration makes contexts look at their bindings again.
 */
#include "shim/runtime/overrides/PendingProgramOverrides.h"

#include "shim/runtime/driver/SuspendedDriverStates.h"
#include "shim/runtime/overrides/ProgramBinding.h"
#include "shim/runtime/overrides/ReplacementProgram.h"
#include "shim/runtime/overrides/ReplacementUniforms.h"

namespace ZyvShim
{

using namespace ZyvStream;

namespace
{

// The owner must no longer name `old` by now, or the lookup could return the owner instead of a
// record for the old name.
void DeleteOldReplacement(ProgramOverrideStore& store, ProgramOverrideRecord& owner, GLuint old)
{
    if (ProgramOverrideRecord* const remains = FindProgramOverride(store, nullptr, old))
        remains->formerOwner = &owner;
    CallDriver<Entry::glDeleteProgram>(old);
}

void Activate(ProgramOverrideStore& store, ProgramOverrideRecord& record, GLuint replacement, uint32_t shareGroup)
{
    // In another group the old name is some other program's.
    const GLuint old = record.shareGroup == shareGroup ? record.replacement.load() : 0;
    // GL may reuse a name that some record still holds. When the name is already this record's
    // replacement, forgetting it would free this very record.
    if (replacement != record.replacement)
        ForgetProgram(store, replacement);
    RemapOverrideLocations(record, replacement);
    record.shareGroup = shareGroup;
    record.active = true;
    if (old != 0 && old != replacement)
        DeleteOldReplacement(store, record, old);
}

void ApplyRequest(ProfilerShimState& state, const ProfilerContextState& context, ProgramOverrideRecord& record,
                  const SourceRequest<OverrideRequest>& request)
{
    ProgramOverrideStore& store = *state.programOverrides;
    const bool wasActive = record.active;
    // This keeps the replacement and sends no release token. A failed build goes through
    // ReleaseProgramOverrides, which does tell the host.
    if (request.header.action != kInstallOverride)
        record.active = false;
    else if (const GLuint replacement = BuildReplacement(record.program, request))
        Activate(store, record, replacement, context.shareGroup);
    else
        ReleaseProgramOverrides(store, record.program);

    // A first build that fails leaves the record inactive before and after, so no binding has to
    // change.
    if (wasActive || record.active)
        ++state.overrideGeneration;
}

}  // namespace

void ApplyPendingProgramOverrides(ProfilerShimState& state, ProfilerThreadState& thread, ProfilerContextState& context)
{
    if (state.programOverrides == nullptr)
        return;

    const SuspendedDriverStates suspended;
    while (const std::optional<Bytes> payload = TakeRequest(state.programOverrides->sourceQueue))
    {
        state.overridesReceived = true;
        state.rehookPending = true;
        const auto request = ParseOverrideRequest(*payload);
        if (!request)
            continue;

        // Building unbinds the current program for a moment, which a deleted replacement would not survive.
        FollowProgramOverrides(state, thread, context);
        // Null for program 0 or when out of memory: the request is then dropped.
        if (auto* const record = FindProgramOverride(*state.programOverrides, &thread, request->header.program))
            ApplyRequest(state, context, *record, *request);
    }
}

}  // namespace ZyvShim
