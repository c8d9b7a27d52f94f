// Functions that do nothing, in a shared library of their own, as a driver's are.
#pragma once

#include <cstdint>

namespace ZyvBenchmark
{
// With C's calling convention this can stand in for a function of any prototype.
[[gnu::visibility("default")]] uintptr_t Nothing();
}  // namespace ZyvBenchmark
