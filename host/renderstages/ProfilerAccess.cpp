#include "host/renderstages/ProfilerAccess.h"

#include "host/renderstages/Common.h"

#include <ZyvProfiler/ZyvProfilerAPI.h>

using namespace RenderStages;
using namespace ZyvProfiler;

namespace
{

std::recursive_mutex& gProfilerMutex = *new std::recursive_mutex;
bool gTraceAwaitsRestart = false;  // guarded by gProfilerMutex

template <typename Operation>
Status WithProfiler(Operation operation)
{
    if (!DataSource::sZyvProfilerAPIInitialized)
        return kStatusWrongState;
    const auto lock = LockProfiler();
    return operation(*DataSource::s_pProfilerAPI);
}

Status CollectInto(RenderingStagesData& data, Status (ZyvProfilerInterface::*collect)(RenderingStagesData&))
{
    return WithProfiler([&](ZyvProfilerInterface& profiler) {
        DataSource::FreePollResults(data);
        return (profiler.*collect)(data);
    });
}

void DeleteSubmissions(const auto& map)
{
    for (const auto& entry : map)
    {
        for (const auto& record : entry.second)
            delete record.submission;
    }
}

}  // namespace

std::unique_lock<std::recursive_mutex> RenderStages::LockProfiler()
{
    return std::unique_lock(gProfilerMutex);
}

void RenderStages::NoteTraceStoppedBetweenSessions()
{
    const auto lock = LockProfiler();
    gTraceAwaitsRestart = true;
}

void RenderStages::RestartTraceStoppedBetweenSessions()
{
    const auto lock = LockProfiler();
    if (gTraceAwaitsRestart)
        DataSource::ZyvProfilerStartRenderingStagesTrace();
}

Status GpuRenderingStagesDataSource::ZyvProfilerSelectProcess(int pid, unsigned int timeoutMs)
{
    return WithProfiler([&](ZyvProfilerInterface& profiler) { return profiler.SelectProcess(pid, timeoutMs); });
}

Status GpuRenderingStagesDataSource::ZyvProfilerDeselectProcess(int pid)
{
    return WithProfiler([&](ZyvProfilerInterface& profiler) { return profiler.DeselectProcess(pid); });
}

Status GpuRenderingStagesDataSource::ZyvProfilerStartRenderingStagesTrace()
{
    return WithProfiler([](ZyvProfilerInterface& profiler) {
        const Status status = profiler.StartRenderingStagesTrace();
        if (status == kStatusSuccess)
            gTraceAwaitsRestart = false;
        return status;
    });
}

Status GpuRenderingStagesDataSource::ZyvProfilerPollRenderingStagesTrace(RenderingStagesData& data)
{
    return CollectInto(data, &ZyvProfilerInterface::PollRenderingStagesTrace);
}

Status GpuRenderingStagesDataSource::ZyvProfilerStopRenderingStagesTrace(RenderingStagesData& data)
{
    return CollectInto(data, &ZyvProfilerInterface::StopRenderingStagesTrace);
}

const char* GpuRenderingStagesDataSource::ZyvProfilerGetRenderingStagesSurfaceStageTypeName(zyvpSurfaceStageType type)
{
    return ZyvProfilerAPI::GetSurfaceStageTypeName(type);
}

const char* GpuRenderingStagesDataSource::ZyvProfilerGetRenderingStagesSurfaceRenderModeName(zyvpSurfaceRenderMode mode)
{
    return ZyvProfilerAPI::GetSurfaceRenderModeName(mode);
}

void GpuRenderingStagesDataSource::FreePollResults(RenderingStagesData& data)
{
    for (const zyvpRenderingStagesContext& context : data.contexts)
        delete context.queueSubmissions;
    DeleteSubmissions(data.surfaces);
    DeleteSubmissions(data.stages);
    DeleteSubmissions(data.surfacelessStages);
    data = {};
}
