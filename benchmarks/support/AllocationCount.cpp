#include "benchmarks/support/AllocationCount.h"

#include <ZyvProfiler/Export.h>

#include <cstddef>

namespace
{
thread_local uint64_t t_allocations = 0;
}

uint64_t ZyvBenchmark::AllocationCount()
{
    return t_allocations;
}

// The program's definitions take the place of the C library's, which stay reachable under these names.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C"
{
    void* __libc_malloc(size_t size);
    void* __libc_calloc(size_t count, size_t size);
    void* __libc_realloc(void* block, size_t size);

    ZYV_EXPORT void* malloc(size_t size)
    {
        ++t_allocations;
        return __libc_malloc(size);
    }

    ZYV_EXPORT void* calloc(size_t count, size_t size)
    {
        ++t_allocations;
        return __libc_calloc(count, size);
    }

    ZYV_EXPORT void* realloc(void* block, size_t size)
    {
        ++t_allocations;
        return __libc_realloc(block, size);
    }
}
// NOLINTEND(bugprone-reserved-identifier)
