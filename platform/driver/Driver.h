// What the workstation driver exports besides EGL and GLES.
#pragma once

#include <ZyvProfiler/DriverInterface.h>

extern "C"
{
    // The function that an application gets under this name: the dispatching entry if the function has an id,
    // else the system's own, else null.
    ZYV_EXPORT ProfilerProc ZyvDriverFindFunction(const char* name);

    // The two callbacks that the shim is given. They are exported so that a test can stand in for the shim.
    ZYV_EXPORT ProfilerProc ZyvDriverGetEntry(uint32_t id);
    ZYV_EXPORT void ZyvDriverSetEntry(uint32_t id, ProfilerProc function);
}
