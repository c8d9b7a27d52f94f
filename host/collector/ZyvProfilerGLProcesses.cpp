// The profiler object's operations that find and select processes.
#include <ZyvProfiler/WyxShimConnectionTracker.h>
#include <ZyvProfiler/ZyvProfilerGL.h>

#include <chrono>
#include <thread>

namespace ZyvProfiler
{
namespace
{

constexpr std::chrono::milliseconds kLookupInterval{10};
// With this value AwaitProcess never looks at its deadline, so only a connection or the cancel
// flag ends the wait.
constexpr unsigned int kNoTimeout = 0;
// The smallest timeout that is not taken for kNoTimeout.
constexpr unsigned int kShortestTimeoutMs = 1;

// `process` is a pid or a name.
template <typename Process>
Status AwaitProcess(const WyxShimConnectionTracker* tracker, const Process& process, unsigned int timeoutMs,
                    std::shared_ptr<ProcessInfo>& out, const std::atomic<bool>& cancel)
{
    if (tracker == nullptr)
        return kStatusWrongState;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The lookup comes before the checks, so a process that is already connected is found even if
    // `cancel` is set or the timeout is tiny. With a 25 ms timeout the lookups fall at about 0,
    // 10, 20 and 30 ms, and the last one ends the wait. A cancelled wait also reports
    // kStatusTimedOut, so callers cannot tell the two apart by status.
    while (!tracker->IsProcessConnected(process, out))
    {
        if (cancel || (timeoutMs != kNoTimeout && std::chrono::steady_clock::now() >= deadline))
            return kStatusTimedOut;
        std::this_thread::sleep_for(kLookupInterval);
    }
    return kStatusSuccess;
}

Status Announce(Status status, ZyvProfilerGL::Completion& done)
{
    // Notified under the lock: a waiter that has seen the flag may destroy the tuple at once.
    const std::lock_guard lock(std::get<std::mutex>(done));
    // Set before notifying, so that a woken waiter finds it true, and one that arrives later sees
    // it and need not wait.
    std::get<bool>(done) = true;
    std::get<std::condition_variable>(done).notify_all();
    return status;
}

}  // namespace

Status ZyvProfilerGL::CheckProcessConnected(int pid, unsigned int timeoutMs, std::shared_ptr<ProcessInfo>& out,
                                            std::atomic<bool>& cancel)
{
    return AwaitProcess(m_tracker.get(), pid, timeoutMs, out, cancel);
}

Status ZyvProfilerGL::CheckProcessConnected(const std::string& name, unsigned int timeoutMs,
                                            std::shared_ptr<ProcessInfo>& out, std::atomic<bool>& cancel)
{
    return AwaitProcess(m_tracker.get(), name, timeoutMs, out, cancel);
}

Status ZyvProfilerGL::GetAvailableProcesses(std::vector<int>& pids)
{
    // Without a tracker `pids` is left as it was, and the call still succeeds.
    if (m_tracker)
        m_tracker->GetAvailableProcesses(pids);
    return kStatusSuccess;
}

Status ZyvProfilerGL::GetSelectedProcesses(std::vector<int>& pids)
{
    if (m_tracker)
        m_tracker->GetSelectedProcesses(pids);
    return kStatusSuccess;
}

Status ZyvProfilerGL::SetProcessSelected(int pid, bool selected, unsigned int timeoutMs, std::atomic<bool>& cancel)
{
    if (!m_tracker)
        return kStatusWrongState;
    // Selecting or deselecting all processes needs no connected process, so this path neither
    // waits nor looks at `cancel`.
    if (pid == kAllProcesses)
    {
        m_tracker->SetProcessSelected(kAllProcesses, selected);
        return kStatusSuccess;
    }
    // While the selection covers all processes, a single one can be neither added nor taken out.
    if (m_tracker->AreAllProcessesSelected())
        return kStatusFailed;

    std::shared_ptr<ProcessInfo> process;
    // Only the wait matters here, the ProcessInfo itself is not used. If the process does not turn
    // up in time, the selection stays as it is.
    const Status status = CheckProcessConnected(pid, timeoutMs, process, cancel);
    return status == kStatusSuccess ? m_tracker->ChangeProcessSelection(pid, selected) : status;
}

Status ZyvProfilerGL::SelectProcess(int pid, unsigned int timeoutMs)
{
    // Nothing sets this flag, so with a timeout of 0 the call blocks until the process connects.
    std::atomic<bool> never{false};
    return SetProcessSelected(pid, true, timeoutMs, never);
}

Status ZyvProfilerGL::DeselectProcess(int pid)
{
    if (!m_tracker)
        return kStatusWrongState;
    std::atomic<bool> never{false};
    // Passing 0 would wait without limit for a process that has gone. With 1 ms an absent process
    // usually costs two lookups and one 10 ms sleep between them. Failures from here, a timeout
    // included, are folded into kStatusFailed.
    return SetProcessSelected(pid, false, kShortestTimeoutMs, never) == kStatusSuccess ? kStatusSuccess : kStatusFailed;
}

Status ZyvProfilerGL::GetProcessIDByName(const char* name, unsigned int timeoutMs, int* pid)
{
    std::atomic<bool> never{false};
    return GetProcessIDByName(name, timeoutMs, pid, never);
}

Status ZyvProfilerGL::GetProcessIDByName(const char* name, unsigned int timeoutMs, int* pid, std::atomic<bool>& cancel)
{
    if (name == nullptr || pid == nullptr)
        return kStatusFailed;
    std::shared_ptr<ProcessInfo> process;
    // The char pointer converts to std::string, which picks the overload that looks up by name.
    // `*pid` is written only on success.
    const Status status = CheckProcessConnected(name, timeoutMs, process, cancel);
    if (status == kStatusSuccess)
        *pid = process->pid;
    return status;
}

Status ZyvProfilerGL::GetProcessNameByID(int pid, unsigned int timeoutMs, const char** name)
{
    std::atomic<bool> never{false};
    return GetProcessNameByID(pid, timeoutMs, name, never);
}

Status ZyvProfilerGL::GetProcessNameByID(int pid, unsigned int timeoutMs, const char** name, std::atomic<bool>& cancel)
{
    if (pid < 0 || name == nullptr)
        return kStatusFailed;
    std::shared_ptr<ProcessInfo> process;
    const Status status = CheckProcessConnected(pid, timeoutMs, process, cancel);
    // This points into the ProcessInfo's own string and is not a copy, so it is good only while
    // that object lives.
    if (status == kStatusSuccess)
        *name = process->name.c_str();
    return status;
}

Status ZyvProfilerGL::SelectProcessAsync(int pid, unsigned int timeoutMs, Completion& done, std::atomic<bool>& cancel)
{
    // The call blocks its own thread, and the caller provides another one if it wants to go on.
    // The argument is evaluated before Announce runs, so the flag goes up only when the outcome is
    // settled; in the two lookups below, the output has been written by then too.
    return Announce(SetProcessSelected(pid, true, timeoutMs, cancel), done);
}

Status ZyvProfilerGL::GetProcessIDByNameAsync(const char* name, unsigned int timeoutMs, int* pid, Completion& done,
                                              std::atomic<bool>& cancel)
{
    return Announce(GetProcessIDByName(name, timeoutMs, pid, cancel), done);
}

Status ZyvProfilerGL::GetProcessNameByIDAsync(int pid, unsigned int timeoutMs, const char** name, Completion& done,
                                              std::atomic<bool>& cancel)
{
    return Announce(GetProcessNameByID(pid, timeoutMs, name, cancel), done);
}

}  // namespace ZyvProfiler
