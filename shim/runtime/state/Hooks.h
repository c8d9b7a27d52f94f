// Choosing which wrappers are in the driver's dispatch, and putting them there.
#pragma once

#include "shim/runtime/state/ProfilerShimState.h"

namespace ZyvShim
{

// The wrapper of an EGL or GLES entry point. The interception layer defines this: it is the only thing
// that the runtime knows of the wrappers.
ProfilerProc WrapperOf(Entry entry);

enum class Tables
{
    Keep,  // nothing is done unless the choice of wrappers has changed
    Fill,  // the driver's functions are fetched and the wrappers installed in any case
};

// Installs the wrappers that the level, the switches and the host's requests call for, into both dispatch
// variants, and tells the driver. At level 0 it does nothing.
void InstallHooks(ProfilerShimState& state, Tables tables);

// Whether every wrapper is in the driver's dispatch. They then stay there, and see every call that sets state.
// Needs the shim lock.
bool AllWrappersInstalled(const ProfilerShimState& state);

inline void RefreshHooks(ProfilerShimState& state)
{
    if (state.rehookPending) [[unlikely]]
        InstallHooks(state, Tables::Keep);
}

}  // namespace ZyvShim
