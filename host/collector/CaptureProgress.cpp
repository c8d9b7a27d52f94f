#include "host/collector/CaptureProgress.h"

#include "host/collector/LogTags.h"
#include "host/scope/Logger.h"

using namespace CoreUtils;

namespace ZyvProfiler
{

void CaptureProgress::NoteCaptureBegun(uint32_t pid)
{
    const std::lock_guard lock(m_mutex);
    Process& process = m_processes[pid];
    process = {.capture = Capture::Live, .delivered = process.delivered};
}

void CaptureProgress::NoteStopRequested(uint32_t pid)
{
    const std::lock_guard lock(m_mutex);
    if (const auto entry = m_processes.find(pid); entry != m_processes.end() && entry->second.capture == Capture::Live)
        entry->second.capture = Capture::Stopping;
}

void CaptureProgress::NoteReplayBegun(uint32_t pid)
{
    const std::lock_guard lock(m_mutex);
    m_processes[pid].capture = Capture::Replay;
}

void CaptureProgress::NoteDelivery(uint32_t pid)
{
    const std::lock_guard lock(m_mutex);
    m_processes[pid].delivered = true;
}

void CaptureProgress::NoteCaptureFinished(uint32_t pid)
{
    const std::lock_guard lock(m_mutex);
    m_processes[pid].finished = true;
    m_finished.notify_all();
}

void CaptureProgress::NoteDisconnected(uint32_t pid)
{
    const std::lock_guard lock(m_mutex);
    Process& process = m_processes[pid];
    process.finished = true;
    process.disconnected = true;
    if (process.capture == Capture::None)
        m_processes.erase(pid);
    m_finished.notify_all();
}

void CaptureProgress::Forget(uint32_t pid)
{
    const std::lock_guard lock(m_mutex);
    m_processes.erase(pid);
}

bool CaptureProgress::AwaitFinalData(uint32_t pid, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    // A silent application may never draw again, but a replay that has delivered nothing may just have begun.
    const Process before = m_processes[pid];
    if (!before.delivered && before.capture != Capture::Replay)
    {
        LogDebug(kInterfaceTag, "GetFinalScopeTraceResults: Inactive process, skipping wait_for for process ID %u",
                 pid);
    }
    else if (!before.finished)
    {
        LogDebug(kInterfaceTag, "Waiting for final SCOPE data for process ID %u...", pid);
        const auto isOver = [this, pid] { return !m_processes.contains(pid) || m_processes[pid].finished; };
        if (!m_finished.wait_for(lock, timeout, isOver))
            LogWarning(kInterfaceTag, "Timed out while waiting for final trace data from process ID %u.", pid);
    }

    const bool delivered = before.delivered || m_processes[pid].delivered;
    EndCaptureIfStopped(pid);
    return delivered;
}

// A final poll may come before the stop, which then has to know all this once more.
void CaptureProgress::EndCaptureIfStopped(uint32_t pid)
{
    Process& process = m_processes[pid];
    if (process.capture == Capture::Live || process.capture == Capture::Replay)
        return;
    if (process.delivered && !process.disconnected)
        process = {.delivered = true};
    else
        m_processes.erase(pid);
}

}  // namespace ZyvProfiler
