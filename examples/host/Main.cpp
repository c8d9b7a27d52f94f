// A host program: traces the rendering stages of a running application and prints a summary.
#include "PortUsers.h"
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
constexpr auto kHostLookInterval = 1s;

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

bool IsOfGroup(int pid, int group)
{
    return pid == group || getpgid(pid) == group;
}

std::string Describe(const PortUser& user)
{
    switch (user.seen)
    {
    case PortUser::Seen::Named: return user.name + " (pid " + std::to_string(user.pid) + ")";
    case PortUser::Seen::AnotherUsers: return "a process of another user";
    case PortUser::Seen::Hidden: break;
    }
    return "a process that this system's process list does not show, as in another container";
}

// While another process holds the port, the application's shim cannot offer its frames. Empty when the port is free
// or the application holds it.
std::string PortTakenReason(int wanted)
{
    const std::optional<PortUser> owner = FindPortOwner(kShimPort);
    if (!owner || (owner->seen == PortUser::Seen::Named && IsOfGroup(owner->pid, wanted)))
        return {};
    return "TCP port " + std::to_string(kShimPort) + ", on which the program waits for a host, is taken by " +
           Describe(*owner) + "; end that and try again";
}

// A shim serves one host at a time, and a host takes every application that it finds, until that host ends: one
// that started earlier, such as another zyv_host, can have taken the program before this one could.
std::optional<PortUser> FindOtherHost(int wanted)
{
    std::optional<PortUser> host = FindConnectedPeer(wanted, kShimPort);
    if (host && host->pid == getpid())
        return std::nullopt;
    return host;
}

// Null when interrupted or when it has ended. The group counts because a program is often started by a wrapper script.
// `otherHost` is the last host found holding the program: a look that finds none, as when that host has just let go,
// leaves it as it was.
std::shared_ptr<ProcessInfo> WaitForApplication(ZyvProfilerGL& profiler, int wanted, std::optional<PortUser>& otherHost)
{
    const auto start = std::chrono::steady_clock::now();
    auto nextLook = start;
    bool noticed = false;
    for (; !interrupted && Exists(wanted); std::this_thread::sleep_for(kPollInterval))
    {
        std::shared_ptr<ProcessInfo> process;
        for (const int pid : ConnectedPids(profiler))
        {
            if (IsOfGroup(pid, wanted) &&
                profiler.CheckProcessConnected(pid, 1, process, interrupted) == kStatusSuccess)
                return process;
        }

        const auto now = std::chrono::steady_clock::now();
        if (now >= nextLook)
        {
            nextLook = now + kHostLookInterval;
            if (std::optional<PortUser> host = FindOtherHost(wanted))
                otherHost = std::move(host);
        }
        if (noticed)
            continue;
        if (otherHost)
        {
            std::printf(
                "The program has not connected yet: another host, %s, holds it, as a host takes every "
                "application that it finds until that host ends. Still waiting; Ctrl-C gives up.\n",
                Describe(*otherHost).c_str());
            noticed = true;
        }
        else if (now > start + kPatience)
        {
            const std::string reason = PortTakenReason(wanted);
            std::printf("The program has not connected yet%s%s. Still waiting; Ctrl-C gives up.\n",
                        reason.empty() ? "" : ": ", reason.c_str());
            noticed = true;
        }
    }
    return nullptr;
}

std::string NeverConnectedReason(int wanted, const std::optional<PortUser>& otherHost)
{
    if (otherHost)
        return "another host, " + Describe(*otherHost) +
               ", held the program, as a host takes every application that it finds: end that host, or wait "
               "until it has ended, and try again";
    const std::string reason = PortTakenReason(wanted);
    return reason.empty() ? "the program never connected: it must use EGL and OpenGL ES, and run for at least half a "
                            "second"
                          : reason;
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

    std::optional<PortUser> otherHost;
    const std::shared_ptr<ProcessInfo> process = WaitForApplication(profiler, wanted, otherHost);
    if (!process)
        return Fail(NeverConnectedReason(wanted, otherHost).c_str());

    StageReport report;
    if (!Trace(profiler, *process, report) || report.IsEmpty())
        return Fail("the program connected, but finished no frame while it was traced");
    report.Print();
    return EXIT_SUCCESS;
}
