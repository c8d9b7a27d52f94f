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
    if (!OverridesInForce(state, thread).Test(Override::ApplyPending)) [[likely]]
        return;
    if (ProfilerContextState* const context = FindCurrentContextState(state, thread))
        ApplyRenderOverrides(*context);
}

}  // namespace ZyvShim
