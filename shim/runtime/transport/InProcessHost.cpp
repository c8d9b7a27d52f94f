#include "shim/runtime/transport/InProcessHost.h"

#include <ZyvProfiler/GpuRenderingStagesDataSource.h>

namespace ZyvShim
{

bool BuildInProcessHost()
{
    if (GpuRenderingStagesDataSource::sZyvProfilerAPIInitialized)
        return true;
    GpuRenderingStagesDataSource::InitializePerfetto();
    return GpuRenderingStagesDataSource::ZyvProfilerInitialize();
}

void RegisterInProcessDataSource()
{
    GpuRenderingStagesDataSource::RegisterAsPerfettoDataSource();
}

bool StartInProcessTrace()
{
    // Unregistered, no session can ever want the trace; and then the host has not connected either, so the start
    // would only wait for it in vain.
    return GpuRenderingStagesDataSource::sDataSourceRegistered &&
           GpuRenderingStagesDataSource::ZyvProfilerStartRenderingStagesTrace() == ZyvProfiler::kStatusSuccess;
}

bool InProcessHostWantsScopeData()
{
    return GpuRenderingStagesDataSource::sOutstandingStopClosures >= 1;
}

}  // namespace ZyvShim
