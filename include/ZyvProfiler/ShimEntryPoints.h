// The three functions through which a GL driver runs the shim.
#pragma once

#include <ZyvProfiler/Export.h>

#include <cstdint>

// Any function of the driver or of the shim. DriverInterface.h gives the real prototype of each id.
using ProfilerProc = void (*)();

// Returns the driver's own function for an id in the selected dispatch variant, or null.
using ProfilerGetEntry = ProfilerProc (*)(uint32_t id);

// Replaces the dispatch entry of an id in the selected variant. Other threads may be calling through it.
using ProfilerSetEntry = void (*)(uint32_t id, ProfilerProc function);

struct ProfilerInitRecord
{
    // 0: the shim stays passive. 1, 2: every wrapper is installed. 3 and above: only the groups that
    // the properties choose, until a host asks for more.
    uint32_t level;
    ProfilerGetEntry getEntry;
    ProfilerSetEntry setEntry;
};

extern "C"
{
    // Call once, before any wrapped call. `record` is read only during the call. Returns 1, or 0 when the
    // in-process host could not be built; nothing is installed then.
    ZYV_EXPORT uint32_t InitializeProfiler(const ProfilerInitRecord* record);

    // Call on the application's thread, before dispatching the EGL call with this id.
    ZYV_EXPORT void UpdateProfiler(uint32_t eglCallId);

    // Stops the server and frees the shim's records. No other thread may be inside the shim. The wrappers
    // stay installed and go on forwarding, so the library must stay loaded.
    ZYV_EXPORT void ShutdownProfiler();
}
