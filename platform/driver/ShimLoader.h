// Running the shim: ZYV_DRIVER_LEVEL=N loads libZyvProfiler.so from the folder above the driver's.
#pragma once

#include "platform/driver/ThreadState.h"

namespace ZyvDriver::Workstation
{

// Call before a thread's first dispatch. The first thread of the process starts the shim, and others wait
// for that. While a thread that came here lives, no other shuts the shim down.
void AdmitThread(ThreadState& thread);

// Calls UpdateProfiler if the shim is running.
void UpdateShim(Entry eglCall);

}  // namespace ZyvDriver::Workstation
