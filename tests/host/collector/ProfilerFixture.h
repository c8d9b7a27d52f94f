#pragma once

#include "tests/host/collector/LogMatchers.h"
#include "tests/host/collector/ResultViews.h"
#include "tests/host/scope/ScopeStreamBuilder.h"
#include "tests/support/WaitFor.h"

#include <ZyvProfiler/ZyvProfilerGL.h>

namespace ZyvTest
{

inline constexpr unsigned int kDeadlineMs = std::chrono::milliseconds(kDeadline).count();
inline constexpr unsigned int kAnyMetric = 4097;

// A frame of one surface with these drawcalls, which begins 10 microseconds after `monotonicUs`.
inline ScopeStreamBuilder FrameStream(uint32_t width, std::initializer_list<uint32_t> drawIds = {1},
                                      uint64_t monotonicUs = 0, uint32_t version = 17)
{
    ScopeStreamBuilder stream({.version = version, .scopeMode = ZyvStream::kScopeModeDrawcalls});
    stream.TimeSync(monotonicUs, 0, WyxGpuScopeMarkerTimeSyncKtime).FrameBoundary().Surface({.width = width});
    uint64_t time = 10;
    stream.Drawcall(WyxGpuScopeStageRender, WyxGpuScopeDrawtypeBegin, 0, {CoreTicks(time)});
    for (const uint32_t id : drawIds)
        stream.Drawcall(WyxGpuScopeStageRender, WyxGpuScopeDrawtypeDraw, id, {CoreTicks(++time)});
    return stream;
}

// A profiler that is not initialised yet, and one record of each kind for all its polls.
class ProfilerFixture : public testing::Test
{
protected:
    explicit ProfilerFixture(bool localMode) : profiler(localMode, false) {}
    ~ProfilerFixture() override { ZyvProfiler::ZyvProfilerAPI::m_asyncScopeTraceProcessing = false; }

    ZyvProfiler::Status PollStages() { return profiler.PollRenderingStagesTrace(stages, stagesMutex, false); }
    ZyvProfiler::Status StopStages() { return profiler.StopRenderingStagesTrace(stages, stagesMutex); }
    std::vector<uint32_t> Widths(int pid) const { return EachSurface(stages, pid, &zyvpRenderingStagesSurface::width); }

    std::vector<int> Available()
    {
        std::vector<int> pids;
        profiler.GetAvailableProcesses(pids);
        return pids;
    }

    std::shared_ptr<LogRecorder> log = LogRecorder::Install(CoreUtils::LogLevel::Info);
    ZyvProfiler::ZyvProfilerGL profiler;
    ZyvProfiler::RenderingStagesData stages;
    std::mutex stagesMutex;
    ZyvProfiler::DrawcallData drawcalls;
};

// Runs a test once with the polls processing the data, and once with the library's thread.
class InEitherMode : public testing::WithParamInterface<bool>
{
public:
    static std::string Name(const testing::TestParamInfo<bool>& info)
    {
        return info.param ? "Asynchronous" : "Synchronous";
    }

protected:
    InEitherMode() { ZyvProfiler::ZyvProfilerAPI::m_asyncScopeTraceProcessing = GetParam(); }
};

}  // namespace ZyvTest
