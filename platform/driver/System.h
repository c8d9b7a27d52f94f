// The system's own EGL and GLES, on which the driver stands.
#pragma once

#include <ZyvProfiler/DriverInterface.h>

namespace ZyvDriver::Workstation
{

// Null when the system has no such function.
ProfilerProc FindSystemFunction(const char* name);

// Null for an unnamed entry point or a service.
constexpr const char* NameOf(Entry entry)
{
    switch (entry)
    {
#define ZYV_ENTRY(id, name, family, skipValue) \
    case Entry::name:                          \
        return #name;
#define ZYV_UNNAMED_ENTRY(...)
#include <ZyvProfiler/DriverEntries.def>
    default: return nullptr;
    }
}

template <Entry E, typename = ApiPrototype<E>>
struct SystemFunction;

template <Entry E, typename Result, typename... Args>
struct SystemFunction<E, Result(Args...)>
{
    static Result Call(Args... args)
    {
        static constexpr const char* kName = NameOf(E);
        static const auto function = reinterpret_cast<Result (*)(Args...)>(FindSystemFunction(kName));
        return function != nullptr ? function(args...) : Result();
    }
};

// CallSystem<Entry::glFinish>() calls the system's function, past the dispatch and all that the driver records.
template <Entry E>
inline constexpr auto CallSystem = &SystemFunction<E>::Call;

// The integer that a query such as glGetIntegerv writes through its last argument, or 0 when it fails.
template <Entry E, typename... Args>
uint32_t QuerySystem(Args... args)
{
    int32_t value = 0;
    CallSystem<E>(args..., &value);
    return static_cast<uint32_t>(value);
}

}  // namespace ZyvDriver::Workstation
