// A host program: traces the rendering stages of a running application and prints a summary.
#include "PortOwner.h"
#include "StageReport.h"

#include <ZyvProfiler/ZyvProfilerGL.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

using namespace ZyvProfiler;
using namespace std::chrono_literals;

namespace
{

constexpr char kUsage[] =
    "Usage: zyv_host PID\n"
    "Traces that process, or the first one of its process group to connect, until it ends or Ctrl-C is pressed.\n";
constexpr int kUsageError = 2;

constexpr auto kPollInterval = 20ms;
constexpr auto kPatience = 5s;

std::atomic<bool> interrupted{false};

void Interrupt(int /*signal*/)
{
    interrupted = true;
}

int Fail(const char* message)
{
    std::fprintf(stderr, "zyv_host: %s\n", message);
    return EXIT_FAILURE;
}

std::vector<int> ConnectedPids(ZyvProfilerGL& profiler)
{
    std::vector<int> pids;
    profiler.GetAvailableProcesses(pids);
    return pids;
}

bool IsConnected(ZyvProfilerGL& profiler, int pid)
{
    const std::vector<int> pids = ConnectedPids(profiler);
    return std::find(pids.begin(), pids.end(), pid) != pids.end();
}

// The process, or any of its group.
bool Exists(int pid)
{
    return getpgid(pid) >= 0 || kill(-pid, 0) == 0;
}

// While another process holds the port, the application's shim cannot offer its frames. Empty when the port is free
// or the application holds it.
std::string PortTakenReason(int wanted)
{
    const std::optional<PortOwner> owner = FindPortOwner(kShimPort);
    if (!owner || (owner->pid != 0 && (owner->pid == wanted || getpgid(owner->pid) == wanted)))
        return {};
    const std::string holder =
        owner->pid != 0 ? owner->name + " (pid " + std::to_string(owner->pid) + ")" : "a process of another user";
    return "TCP port " + std::to_string(kShimPort) + ", on which the program waits for a host, is taken by " + holder +
           "; end that and try again";
}

// Null when interrupted or when it has ended. The group counts because a program is often started by a wrapper script.
std::shared_ptr<ProcessInfo> WaitForApplication(ZyvProfilerGL& profiler, int wanted)
{
    std::optional noticeTime = std::chrono::steady_clock::now() + kPatience;
    for (; !interrupted && Exists(wanted); std::this_thread::sleep_for(kPollInterval))
    {
        std::shared_ptr<ProcessInfo> process;
        for (const int pid : ConnectedPids(profiler))
        {
            const bool isWanted = pid == wanted || getpgid(pid) == wanted;
            if (isWanted && profiler.CheckProcessConnected(pid, 1, process, interrupted) == kStatusSuccess)
                return process;
        }
        if (noticeTime && std::chrono::steady_clock::now() > *noticeTime)
        {
            const std::string reason = PortTakenReason(wanted);
            std::printf("The program has not connected yet%s%s. Still waiting; Ctrl-C gives up.\n",
                        reason.empty() ? "" : ": ", reason.c_str());
            noticeTime.reset();
        }
    }
    return nullptr;
}

// Each poll gets an empty record, so that memory stays flat however long the trace runs.
bool Trace(ZyvProfilerGL& profiler, const ProcessInfo& process, StageReport& report)
{
    const int pid = process.pid;
    if (profiler.SelectProcess(pid, 1) != kStatusSuccess || profiler.StartRenderingStagesTrace() != kStatusSuccess)
        return false;

    std::mutex resultsMutex;
    while (!interrupted && IsConnected(profiler, pid))
    {
        std::this_thread::sleep_for(kPollInterval);
        RenderingStagesData results;
        profiler.PollRenderingStagesTrace(results, resultsMutex, false);
        if (report.IsEmpty() && !results.contexts.empty())
            std::printf("Tracing %s (pid %d) until it ends or you press Ctrl-C.\n", process.name.c_str(), pid);
        report.Add(results);
    }
    RenderingStagesData results;
    const Status status = profiler.StopRenderingStagesTrace(results, resultsMutex);
    report.Add(results);
    return status == kStatusSuccess;
}

}  // namespace

int main(int argc, char** argv)
{
    const int wanted = argc == 2 ? std::atoi(argv[1]) : 0;
    if (wanted <= 0)
    {
        std::fputs(kUsage, stderr);
        return kUsageError;
    }
    std::signal(SIGINT, Interrupt);
    std::signal(SIGTERM, Interrupt);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    ZyvProfilerGL profiler(/*localMode=*/false, /*metricsDisabled=*/true);
    if (!profiler.Initialize(/*gpuName=*/""))
        return Fail("cannot load the EGL and GLES libraries");

    const std::shared_ptr<ProcessInfo> process = WaitForApplication(profiler, wanted);
    if (!process)
    {
        const std::string reason = PortTakenReason(wanted);
        return Fail(reason.empty() ? "the program never connected: it must use EGL and OpenGL ES, and run for at least "
                                     "half a second"
                                   : reason.c_str());
    }

    StageReport report;
    if (!Trace(profiler, *process, report) || report.IsEmpty())
        return Fail("the program connected, but finished no frame while it was traced");
    report.Print();
    return EXIT_SUCCESS;
}
