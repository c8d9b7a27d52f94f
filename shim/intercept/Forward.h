// What every wrapper does with the application's call: it forwards it to the driver, or skips it.
#pragma once

#include "shim/runtime/state/CurrentContext.h"

namespace ZyvShim
{

template <Entry E>
struct WrapperPrototypeOf
{
    using Type = Prototype<E>;
};

// Drivers differ in what they pass here after the seven arguments of the Khronos function.
template <>
struct WrapperPrototypeOf<Entry::glDrawRangeElementsBaseVertex>
{
    using Type = ZyvDriver::WithHandle<ZyvDriver::UnnamedPrototype<void, ZyvDriver::kManyWords, 0>>;
};

template <Entry E>
using WrapperPrototype = typename WrapperPrototypeOf<E>::Type;

// What a call returns when it does not reach the driver.
template <Entry E>
ResultOf<E> SkipResult()
{
    if constexpr (std::is_integral_v<ResultOf<E>>)
        return ZyvDriver::kEntries[kSlotOf<E> - kServiceCount].skipValue;
    else
        return ResultOf<E>();
}

template <Entry E, typename... Args>
ResultOf<E> Forward(const DriverEntryTable& table, Args... args)
{
    WrapperPrototype<E>* const function = table.Get<E, WrapperPrototype<E>>();
    if (function == nullptr) [[unlikely]]
        return SkipResult<E>();
    return function(args...);
}

// Whether the host keeps every call of this entry point's API from the driver.
template <Entry E>
bool SkipsAllCalls(ProfilerShimState& state, ProfilerThreadState& thread)
{
    if constexpr (ZyvDriver::IsGles(E))
        return OverridesInForce(state, thread).Test(Override::SkipGlesCalls);
    else
        return ControlInForce(state).Test(Control::SkipEglCalls);
}

template <Entry E, typename... Args>
ResultOf<E> ForwardUnlessSkipped(ProfilerShimState& state, ProfilerThreadState& thread, Args... args)
{
    if (SkipsAllCalls<E>(state, thread))
        return SkipResult<E>();
    return Forward<E>(*thread.table, args...);
}

}  // namespace ZyvShim
