#pragma once

#include <ZyvProfiler/DriverInterface.h>

namespace ZyvDriver::Workstation
{

// Null for a service that this driver does not offer.
ProfilerProc FindService(Entry service);

}  // namespace ZyvDriver::Workstation
