// Draws and compute dispatches.
#include "shim/intercept/DrawSteps.h"
#include "shim/intercept/WrapperTable.h"
#include "shim/runtime/overrides/VertexInput.h"
#include "shim/runtime/sequencing/DrawHooks.h"

namespace ZyvShim
{

namespace
{

bool SkipsVertexInput(ProfilerShimState& state, ProfilerThreadState& thread, const OverrideFlags& overrides)
{
    // With neither bit set, the vertex input need not be looked up.
    if (!overrides.TestAny({Override::SkipBufferDraws, Override::SkipClientMemoryDraws}))
        return false;
    // For example, with only SkipClientMemoryDraws set, a draw from vertex buffers tests
    // SkipBufferDraws, finds it clear and is made.
    return overrides.Test(OverrideUsesVertexBuffer(state, thread) ? Override::SkipBufferDraws
                                                                  : Override::SkipClientMemoryDraws);
}

// Sets the forced render state unless the draw is of a kind that is skipped. False when it is not to be made.
bool PrepareOverriddenWork(ProfilerShimState& state, ProfilerThreadState& thread, Family family)
{
    const OverrideFlags overrides = OverridesInForce(state, thread);
    // A dispatch has no vertex input and no skip bit of its own, so only the last test can stop
    // it.
    if (family != Family::Dispatch)
    {
        if (overrides.Test(family == Family::ArrayDraw ? Override::SkipArrayDraws : Override::SkipElementDraws))
            return false;
        if (SkipsVertexInput(state, thread, overrides))
            return false;
        ApplyPendingRenderOverrides(state, thread);
    }
    // Tested last, so a draw stopped by this bit has still had the pending render state applied.
    return !overrides.Test(Override::SkipGlesCalls);
}

template <Entry E, Family F, typename... Args>
void DrawWrapper(Args... args)
{
    ProfilerShimState& state = GetProfilerShimState();
    ProfilerThreadState& thread = GetProfilerThreadState();
    // Dispatches pass through here too, and so add to the same draw count.
    CountDraw(state, thread);

    DrawLock lock = BeginDrawCall(state, thread, Work::Draw);
    // Without a host override the flags are not read at all. Otherwise `drawn` tells EndDrawCall
    // whether the driver got the work.
    const bool drawn = !state.hostOverride || PrepareOverriddenWork(state, thread, F);
    if (drawn)
        Forward<E>(*thread.table, args...);
    EndDrawCall(state, thread, lock, drawn, Work::Draw);
}

template <Family F>
void AddFamily(WrapperTable& table)
{
    ForEachEntryOf<F>([&]<Entry E> { table.Set<E>(DrawWrapper<E, F>); });
}

}  // namespace

void AddDrawWrappers(WrapperTable& table)
{
    AddFamily<Family::ArrayDraw>(table);
    AddFamily<Family::ElementDraw>(table);
    AddFamily<Family::Dispatch>(table);
}

}  // namespace ZyvShim
