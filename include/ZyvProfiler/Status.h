#pragma once

#include <cstdint>

namespace ZyvProfiler
{

// What the selection, lookup, metric-list and trace operations return.
enum Status : uint32_t
{
    kStatusSuccess = 0,
    kStatusTimedOut = 1,    // or cancelled through the caller's flag
    kStatusFailed = 2,      // an invalid argument, or an operation that did not succeed
    kStatusWrongState = 3,  // not initialised, a trace running or none, nothing selected, already as asked
    kStatusNotFound = 4,    // or not supported by the driver
};

}  // namespace ZyvProfiler
