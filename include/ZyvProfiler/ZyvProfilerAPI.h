#pragma once

#include <ZyvProfiler/Export.h>
#include <ZyvProfiler/ResultRecords.h>

namespace ZyvProfiler
{

class ZYV_EXPORT ZyvProfilerAPI
{
public:
    // Display names, or "Unknown". Any thread may ask, and the texts live as long as the library.
    static const char* GetSurfaceStageTypeName(zyvpSurfaceStageType type);
    static const char* GetSurfaceRenderModeName(zyvpSurfaceRenderMode mode);
    static const char* GetCommandBufferFlagName(zyvpSurfaceCmdBufferFlag flag);

    // True has a thread of the library turn GPU data into results as they arrive. False, the default, leaves
    // that to each poll. Do not change it while a trace runs.
    static bool m_asyncScopeTraceProcessing;
};

}  // namespace ZyvProfiler
