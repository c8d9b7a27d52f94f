// A host in a process of its own, for a test to kill as a host crashes: with the trace it started still running.
//
// `trace_host MODE COUNT` waits for COUNT applications, starts a trace of them all in MODE (`stages` or `drawcalls`),
// and prints "tracing PID" for each once frames of it have come through. It polls until it is killed.
#include <ZyvProfiler/ZyvProfilerGL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace ZyvProfiler;

namespace
{

constexpr auto kPollInterval = std::chrono::milliseconds(20);
constexpr unsigned int kAnyMetric = 4097;

template <typename Results>
void NoteTracedProcesses(const Results& results, std::set<int>& traced)
{
    for (const auto& context : results.contexts)
    {
        if (traced.insert(context.pid).second)
            std::printf("tracing %d\n", context.pid);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc == 3 ? argv[1] : "";
    const size_t count = argc == 3 ? std::strtoul(argv[2], nullptr, 10) : 0;
    if ((mode != "stages" && mode != "drawcalls") || count == 0)
        return 2;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    ZyvProfilerGL profiler(/*localMode=*/false, /*metricsDisabled=*/true);
    std::atomic<bool> cancel{false};
    if (!profiler.Initialize("") || profiler.SetProcessSelected(kAllProcesses, true, 0, cancel) != kStatusSuccess)
        return 1;
    for (std::vector<int> pids; pids.size() < count; std::this_thread::sleep_for(kPollInterval))
    {
        pids.clear();
        profiler.GetAvailableProcesses(pids);
    }

    const bool stages = mode == "stages";
    if ((stages ? profiler.StartRenderingStagesTrace() : profiler.StartDrawcallTrace(&kAnyMetric, 1)) != kStatusSuccess)
        return 1;
    std::mutex resultsMutex;
    for (std::set<int> traced;; std::this_thread::sleep_for(kPollInterval))
    {
        if (stages)
        {
            RenderingStagesData results;
            profiler.PollRenderingStagesTrace(results, resultsMutex, false);
            NoteTracedProcesses(results, traced);
        }
        else
        {
            DrawcallData results;
            profiler.PollDrawcallTrace(results, false);
            NoteTracedProcesses(results, traced);
        }
    }
}
