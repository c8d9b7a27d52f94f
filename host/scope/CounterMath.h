// Arithmetic on lists of counter values. Two lists may differ in length, because a preemption can outlast the stream
// in which it began and the next stream may have other counters.
#pragma once

#include "host/scope/GpuScopePackets.h"

#include <algorithm>

namespace KVR
{

// One delta for each value of `end`. It is 0 where `begin` has no value.
inline CounterValues CounterDeltas(const CounterValues& begin, const CounterValues& end)
{
    CounterValues deltas(end.size());
    for (size_t i = 0; i < std::min(begin.size(), end.size()); ++i)
        deltas[i] = end[i] - begin[i];
    return deltas;
}

inline void AddCounters(CounterValues& sums, const CounterValues& deltas)
{
    for (size_t i = 0; i < std::min(sums.size(), deltas.size()); ++i)
        sums[i] += deltas[i];
}

}  // namespace KVR
