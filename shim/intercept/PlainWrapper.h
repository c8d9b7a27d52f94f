#pragma once

#include "shim/intercept/Forward.h"

namespace ZyvShim
{

// Out of line, so that the fast path has no registers to save.
template <Entry E, typename... Args>
[[gnu::noinline, gnu::cold]] ResultOf<E> ForwardUnderHostOverride(Args... args)
{
    return ForwardUnlessSkipped<E>(GetProfilerShimState(), GetProfilerThreadState(), args...);
}

// Until a host overrides something, this is four loads and a jump.
template <Entry E, typename... Args>
ResultOf<E> PlainWrapper(Args... args)
{
    if (GetProfilerShimState().hostOverride) [[unlikely]]
        return ForwardUnderHostOverride<E>(args...);
    return Forward<E>(ThreadDispatchTable(), args...);
}

}  // namespace ZyvShim
