#pragma once

#include <ZyvProfiler/Results.h>
#include <ZyvProfiler/Status.h>

// What the tracing data source needs of a profiler, whatever the graphics API. The operations are those of
// ZyvProfiler::ZyvProfilerGL. They are not safe to call at the same time; the data source serialises them.
class ZyvProfilerInterface
{
public:
    virtual ~ZyvProfilerInterface() = default;

    // Whether the profiler can be used. Does nothing once it has succeeded.
    virtual bool Initialize() = 0;
    virtual bool IsInitialized() const = 0;

    virtual ZyvProfiler::Status SelectProcess(int pid, unsigned int timeoutMs) = 0;
    virtual ZyvProfiler::Status DeselectProcess(int pid) = 0;

    // Selects this very process and traces it. kStatusWrongState while it is still selected from an earlier start.
    virtual ZyvProfiler::Status StartRenderingStagesTrace() = 0;
    // Adds what has arrived to `data`, without waiting for more.
    virtual ZyvProfiler::Status PollRenderingStagesTrace(ZyvProfiler::RenderingStagesData& data) = 0;
    // Adds the last results to `data`, for which it waits up to a second.
    virtual ZyvProfiler::Status StopRenderingStagesTrace(ZyvProfiler::RenderingStagesData& data) = 0;
};
