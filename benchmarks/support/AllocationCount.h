#pragma once

#include <cstdint>

namespace ZyvBenchmark
{

// How often the calling thread has called malloc, calloc or realloc, in any library. `new` ends there too.
uint64_t AllocationCount();

}  // namespace ZyvBenchmark
