// A driver whose functions do nothing, under the built library: what is left to measure is the wrapper.
#pragma once

#include "benchmarks/support/AllocationCount.h"
#include "benchmarks/support/Goals.h"

#include <ZyvProfiler/DriverInterface.h>

#include <benchmark/benchmark.h>

#include <string>

namespace ZyvBenchmark
{

using ZyvDriver::Entry;

// Gives one function a body after all. Call it before StartEmptyDriver.
void SetDriverFunction(Entry entry, ProfilerProc function);

// Loads the library and has it wrap every call.
void StartEmptyDriver();

// Has the shim listen for a host, as a driver's first EGL call does.
void StartServer();

// Creates one more context and makes it current.
void UseNewContext();

void SwapBuffers();

ProfilerProc DriverFunction(Entry entry);
ProfilerProc InstalledFunction(Entry entry);

// How often the calling thread has locked a mutex, in any library.
uint64_t LockCount();

inline constexpr int kCallsPerRound = 200'000;

// Not inlined, so that the wrapper and the driver's function are called by the very same loop.
template <Entry E, typename... Args>
[[gnu::noinline]] void CallRepeatedly(ProfilerProc function, Args... args)
{
    auto* target = reinterpret_cast<ZyvDriver::Prototype<E>*>(function);
    for (int call = 0; call < kCallsPerRound; ++call)
    {
        benchmark::DoNotOptimize(target);
        target(ZyvDriver::ContextHandle{1}, args...);
    }
}

// Reports the cost of a GLES wrapper against a direct indirect call, and that it neither locks nor allocates.
// Each round is a frame.
template <Entry E, typename... Args>
void ReportWrapperCost(const std::string& what, double atMost, Args... args)
{
    constexpr int kRounds = 301;
    uint64_t locksAndAllocations = 0;
    const auto wrapped = [&] {
        const uint64_t before = LockCount() + AllocationCount();
        CallRepeatedly<E>(InstalledFunction(E), args...);
        locksAndAllocations += LockCount() + AllocationCount() - before;
        SwapBuffers();
    };
    const auto direct = [&] { CallRepeatedly<E>(DriverFunction(E), args...); };

    // The first call on a context looks its record up.
    wrapped();
    locksAndAllocations = 0;
    Report(what + " / direct call", TimeRatio(wrapped, direct, kRounds), atMost);
    Report(what + ": locks and allocations", static_cast<double>(locksAndAllocations), 0);
}

}  // namespace ZyvBenchmark
