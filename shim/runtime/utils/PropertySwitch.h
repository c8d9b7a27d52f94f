// The properties under "debug.egl.profiler.".
#pragma once

#include <string>

namespace ZyvShim
{

enum class PropertySwitch
{
    ProgOverrides,
    StdDelim,
    DrawcallDelim,
    Snapshot,
    GpuScope,
    RenderCall,
    Periodic,
    BinaryProgram,
    ForceWallTime,
    DumpScopeData,
    ScopeTest,
    ScopeMode,
    ScopeMetrics,
};

// The value as it stands, or `defaultValue` when it is unset or empty.
std::string GetPropertyText(PropertySwitch property, const char* defaultValue);

// y, yes, true, on, 1 and n, no, false, off, 0, all in one case. Anything else gives `defaultValue`.
bool GetPropertySwitch(PropertySwitch property, bool defaultValue);

}  // namespace ZyvShim
