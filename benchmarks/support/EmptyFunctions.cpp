/*
 * Gives 0 and touches no argument or state.
 */
#include "benchmarks/support/EmptyFunctions.h"

namespace ZyvBenchmark
{
uintptr_t Nothing()
{
    return 0;
}
}  // namespace ZyvBenchmark
