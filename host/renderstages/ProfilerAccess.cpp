#include "host/renderstages/ProfilerAccess.h"

#include "host/renderstages/Common.h"

#include <ZyvProfiler/ZyvProfilerAPI.h>

using namespace RenderStages;
using namespace ZyvProfiler;

namespace
{

using std::chrono::steady_clock;

// Long enough for a poll, and short beside the end of a trace, which waits up to a second for the shim.
constexpr std::chrono::milliseconds kLongestWaitOfAContext{10};
constexpr std::chrono::microseconds kLockRetryInterval{100};

std::recursive_mutex& gProfilerMutex = *new std::recursive_mutex;
bool gTraceAwaitsRestart = false;  // guarded by gProfilerMutex

// A context asked for the trace while the profiler was busy.
std::atomic<bool> gStartDeferred = false;

// A timed lock would do, but the thread sanitizer does not see the call that it makes.
bool LockWithin(std::unique_lock<std::recursive_mutex>& lock, steady_clock::duration limit)
{
    const steady_clock::time_point deadline = steady_clock::now() + limit;
    while (!lock.try_lock())
    {
        if (steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kLockRetryInterval);
    }
    return true;
}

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
    if (gTraceAwaitsRestart || gStartDeferred)
        DataSource::ZyvProfilerStartRenderingStagesTrace();
}

void RenderStages::StartTraceDeferredByAContext()
{
    const auto lock = LockProfiler();
    if (gStartDeferred)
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

// The application calls this whenever it creates a context, and must not wait while the poll thread stops the
// trace: on a single rendering thread the stop would wait for a frame in vain. The poll thread starts the trace
// once it is done.
Status GpuRenderingStagesDataSource::ZyvProfilerStartRenderingStagesTrace()
{
    if (!sZyvProfilerAPIInitialized)
        return kStatusWrongState;
    std::unique_lock lock(gProfilerMutex, std::defer_lock);
    if (!LockWithin(lock, kLongestWaitOfAContext))
    {
        gStartDeferred = true;
        // The poll thread may have let go before it could see the request.
        if (!lock.try_lock())
            return kStatusTimedOut;
    }
    const Status status = s_pProfilerAPI->StartRenderingStagesTrace();
    if (status == kStatusSuccess || status == kStatusWrongState)
        gStartDeferred = false;
    if (status == kStatusSuccess)
        gTraceAwaitsRestart = false;
    return status;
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
