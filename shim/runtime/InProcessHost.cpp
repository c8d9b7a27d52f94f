/*
 * Forwards the shim's in-process host calls to GpuRenderingStagesDataSource, which holds the state
 * behind them.
 */
#include "shim/runtime/InProcessHost.h"

#include <ZyvProfiler/GpuRenderingStagesDataSource.h>

namespace ZyvShim
{

bool BuildInProcessHost()
{
    // A host that is already initialised skips both steps below, so building it again succeeds
    // without repeating them.
    if (GpuRenderingStagesDataSource::sZyvProfilerAPIInitialized)
        return true;
    GpuRenderingStagesDataSource::InitializePerfetto();
    return GpuRenderingStagesDataSource::ZyvProfilerInitialize();
}

void RegisterInProcessDataSource()
{
    GpuRenderingStagesDataSource::RegisterAsPerfettoDataSource();
}

void StartInProcessTrace()
{
    GpuRenderingStagesDataSource::ZyvProfilerStartRenderingStagesTrace();
}

bool InProcessHostWantsScopeData()
{
    return GpuRenderingStagesDataSource::sOutstandingStopClosures >= 1;
}

}  // namespace ZyvShim
