#pragma once

#include <ZyvProfiler/DriverInterface.h>

namespace ZyvTest
{

// The function that passes its arguments to FakeDriver::Handle. Each variant has its own. Null for an unknown id.
ProfilerProc FakeFunction(ZyvDriver::Entry entry, uint32_t variant);

}  // namespace ZyvTest
