// The steps that draws and clears have in common.
#pragma once

#include "shim/runtime/overrides/RenderOverrides.h"
#include "shim/runtime/state/CurrentContext.h"

namespace ZyvShim
{

// A skipped draw still counts: the host compares activity with and without it.
inline void CountDraw(ProfilerShimState& state, ProfilerThreadState& thread)
{
    if (ProfilerContextState* const context = FindCurrentContextState(state, thread))
        ++context->activity.drawCount;
}

inline void ApplyPendingRenderOverrides(ProfilerShimState& state, ProfilerThreadState& thread)
{
    const OverrideFlags overrides = OverridesInForce(state, thread);
    if (!overrides.TestAny({Override::ApplyPending, Override::NoColorWrites})) [[likely]]
        return;
    ProfilerContextState* const context = FindCurrentContextState(state, thread);
    if (context == nullptr)
        return;
    if (overrides.Test(Override::ApplyPending))
        ApplyRenderOverrides(*context);
    else
        KeepColorWritesOff(*context);
}

}  // namespace ZyvShim
