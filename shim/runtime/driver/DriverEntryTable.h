// The driver's own functions, and how the shim calls them for its own purposes.
#pragma once

#include "shim/runtime/utils/Relaxed.h"

#include <ZyvProfiler/DriverInterface.h>

#include <algorithm>
#include <array>

namespace ZyvShim
{

using ZyvDriver::ContextHandle;
using ZyvDriver::Entry;
using ZyvDriver::Prototype;

inline constexpr size_t kServiceCount = std::size(ZyvDriver::kServices);
inline constexpr size_t kSlotCount = kServiceCount + std::size(ZyvDriver::kEntries);

// The services come first, then the EGL and GLES entry points, each in ascending id order.
constexpr size_t DriverIdToSlot(Entry entry)
{
    using namespace ZyvDriver;
    if (entry < kEntries[0].entry)
        return std::lower_bound(std::begin(kServices), std::end(kServices), entry) - std::begin(kServices);
    const auto before = [](const EntryInfo& info, Entry sought) { return info.entry < sought; };
    return kServiceCount + (std::lower_bound(std::begin(kEntries), std::end(kEntries), entry, before) - kEntries);
}

template <Entry E>
inline constexpr size_t kSlotOf = DriverIdToSlot(E);

// An empty slot is null. The slots are refilled, with the same values, while other threads call through them.
struct DriverEntryTable
{
    std::array<Relaxed<ProfilerProc>, kSlotCount> slots;

    template <Entry E, typename Function = Prototype<E>>
    Function* Get() const
    {
        return reinterpret_cast<Function*>(slots[kSlotOf<E>].Get());
    }
};

// One for each of the driver's dispatch variants. They outlast ShutdownProfiler, as the wrappers do.
inline constinit DriverEntryTable PrimaryDriverTable;
inline constinit DriverEntryTable SecondaryDriverTable;

void FillDriverTables(ProfilerGetEntry getEntry);

template <typename Result, typename... Args>
Result ResultOfFunction(Result (*)(Args...));

template <Entry E>
using ResultOf = decltype(ResultOfFunction(std::declval<Prototype<E>*>()));

template <Entry E>
bool DriverOffers()
{
    return PrimaryDriverTable.Get<E>() != nullptr;
}

// Calls the driver on the shim's own behalf; GLES functions get the current context's handle. A function
// that the driver lacks is not called, and its result is 0.
template <Entry E, typename... Args>
ResultOf<E> CallDriver(Args... args)
{
    Prototype<E>* const function = PrimaryDriverTable.Get<E>();
    if (function == nullptr)
        return ResultOf<E>();
    if constexpr (ZyvDriver::IsGles(E))
        return function(CallDriver<Entry::kDrvGetContext>(), args...);
    else
        return function(args...);
}

// The records and the wire carry an EGL context as a number.
inline uint64_t HandleOf(EGLContext context)
{
    return reinterpret_cast<uintptr_t>(context);
}

inline uint64_t CurrentEglContext()
{
    return HandleOf(CallDriver<Entry::eglGetCurrentContext>());
}

}  // namespace ZyvShim
