/*
 * Holds the process's one shim state, reset by assigning a fresh one.
 */
#include "shim/runtime/state/ProfilerShimState.h"

namespace ZyvShim
{

Immortal<ProfilerShimState> Detail::g_shimState;

void ResetProfilerShimState()
{
    GetProfilerShimState() = ProfilerShimState();
}

}  // namespace ZyvShim
