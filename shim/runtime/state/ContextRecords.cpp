#include "shim/runtime/state/ContextRecords.h"

#include <algorithm>

namespace ZyvShim
{

ContextReference FindContextState(const ProfilerShimState& state, uint64_t handle)
{
    const auto found = std::ranges::find(state.contexts, handle, &ProfilerContextState::handle);
    return found != state.contexts.end() ? *found : nullptr;
}

ProfilerContextState* FindContextStateById(const ProfilerShimState& state, uint32_t id)
{
    const auto found = std::ranges::find(state.contexts, id, &ProfilerContextState::id);
    return found != state.contexts.end() ? found->get() : nullptr;
}

}  // namespace ZyvShim
