// The profiler object's operations that start, poll and stop traces.
#include "host/collector/LogTags.h"
#include "host/collector/ProcessingThread.h"
#include "host/collector/TraceTestFile.h"
#include "host/collector/connection/ShimConnection.h"
#include "host/collector/results/DrawcallResults.h"
#include "host/collector/results/RenderingStagesResults.h"
#include "host/scope/Logger.h"
#include "protocol/Records.h"

#include <ZyvProfiler/WyxShimConnectionTracker.h>
#include <ZyvProfiler/ZyvProfilerGL.h>

using namespace CoreUtils;

namespace ZyvProfiler
{
namespace
{

// How long StartReplay waits for the replayed process to show up under its name.
constexpr unsigned int kReplayLookupTimeoutMs = 5000;
// Given to each process in turn, not shared out among them.
constexpr uint64_t kFinalDataTimeoutMs = 1000;

void LogOperation(const char* name)
{
    LogDebug(kInterfaceTag, "%s", name);
}

void LogConversion(const char* name, const KVR::TraceData& data)
{
    LogOperation(name);
    LogDebug(kInterfaceTag, "Number of contexts: %zu", data.size());
}

// Makes one tracker call for each pair of metric and process: 3 metrics and 2 processes make 6
// calls.
void SwitchMetrics(WyxShimConnectionTracker& tracker, const std::vector<int>& pids,
                   const std::vector<unsigned int>& metricIds, bool enable)
{
    for (const unsigned int metricId : metricIds)
    {
        for (const int pid : pids)
        {
            LogDebug(kInterfaceTag, "%s metric %u for process ID %d...", enable ? "Enabling" : "Disabling", metricId,
                     pid);
            tracker.EnableDrawcallMetric(pid, metricId, enable);
        }
    }
}

}  // namespace

// ---- Rendering stages ----

Status ZyvProfilerGL::StartRenderingStagesTrace()
{
    LogOperation(__func__);
    if (!m_tracker || m_traceActive)
        return kStatusWrongState;
    // Set before the start, because StartSelectedProcesses derives the scope mode from it and
    // ProcessTraceDataOf uses it, possibly on the processing thread, to pick where data goes.
    m_traceKind = TraceKind::RenderingStages;
    // Results of an earlier trace that were not collected are dropped here, so they cannot mix
    // with the new ones.
    FreeRenderingStagesData();
    return StartScopeTrace();
}

Status ZyvProfilerGL::PollRenderingStagesTrace(RenderingStagesData& results, std::mutex& resultsMutex, bool final)
{
    LogOperation(__func__);
    if (!m_traceActive)
        return kStatusWrongState;
    // One failing process fails the poll, and the results gathered so far go with it, those of
    // other processes included.
    if (const Status status = ProcessForPoll(final); status != kStatusSuccess)
    {
        FreeRenderingStagesData();
        return status;
    }
    // Locked only after ProcessForPoll, because PrepareRenderingStagesResults takes m_resultsMutex
    // itself and holding it across that call would deadlock. Taking both together avoids a
    // deadlock with a thread that locks them in another order.
    const std::scoped_lock lock(resultsMutex, m_resultsMutex);
    m_renderingStages->MoveInto(results);
    return kStatusSuccess;
}

Status ZyvProfilerGL::StopRenderingStagesTrace(RenderingStagesData& results, std::mutex& resultsMutex)
{
    LogOperation(__func__);
    if (!m_traceActive)
        return kStatusWrongState;
    // The order matters. Stopping first ends the processing thread, so the final poll does its
    // work on this thread. FinishTrace comes after the poll, which refuses to run once
    // m_traceActive is false and still needs the contexts that FinishTrace forgets.
    StopScopeTrace();
    LogDebug(kInterfaceTag, "Getting the final rendering stages results...");
    const Status status = PollRenderingStagesTrace(results, resultsMutex, true);
    FinishTrace();
    LogDebug(kInterfaceTag, "Rendering stages trace is complete.");
    return status;
}

Status ZyvProfilerGL::PrepareRenderingStagesResults(KVR::TraceData& data, int pid)
{
    using Support = WyxShimConnectionTracker::UserDelimiterSupport;
    if (!m_tracker)
        return kStatusWrongState;
    LogConversion(__func__, data);

    const Support support = m_tracker->GetUserDelimiterSupport();
    // The exchange clears the mask and returns the old one, so the warning appears once and not
    // for each batch, until SetFrameDelimiters stores a mask again. When the delimiters are
    // supported it is not evaluated and the mask stays.
    if (support != Support::Supported && m_userFrameDelimiters.exchange(0) != 0)
        LogWarning(kInterfaceTag, "User defined frame delimiters are not supported by the GPU driver on this device.");

    const std::lock_guard lock(m_resultsMutex);
    m_renderingStages->Add(data, pid, {m_userFrameDelimiters, support == Support::Unsupported});
    return kStatusSuccess;
}

void ZyvProfilerGL::FreeRenderingStagesData()
{
    const std::lock_guard lock(m_resultsMutex);
    m_renderingStages->Clear();
}

// ---- Drawcalls ----

Status ZyvProfilerGL::StartDrawcallTrace(const unsigned int* metricIds, size_t count)
{
    LogOperation(__func__);
    if (!m_tracker || m_traceActive)
        return kStatusWrongState;
    if (metricIds == nullptr || count == 0)
        return kStatusFailed;

    std::vector<int> pids;
    m_tracker->GetSelectedProcesses(pids);
    LogDebug(kInterfaceTag, "Starting a drawcall trace for %zu metrics for %zu processes...", count, pids.size());
    m_traceKind = TraceKind::Drawcalls;
    FreeDrawcallData();
    // Copied because FinishTrace needs the ids to switch the metrics off, long after the caller's
    // array may be gone.
    m_enabledMetricIds.assign(metricIds, metricIds + count);
    SwitchMetrics(*m_tracker, pids, m_enabledMetricIds, true);
    return StartScopeTrace();
}

Status ZyvProfilerGL::PollDrawcallTrace(DrawcallData& results, bool final)
{
    LogOperation(__func__);
    if (!m_traceActive)
        return kStatusWrongState;
    // As with rendering stages, a failed poll discards what has been gathered, and the results
    // lock is taken only once the processing is over.
    if (const Status status = ProcessForPoll(final); status != kStatusSuccess)
    {
        FreeDrawcallData();
        return status;
    }
    const std::lock_guard lock(m_resultsMutex);
    m_drawcalls->MoveInto(results);
    return kStatusSuccess;
}

Status ZyvProfilerGL::StopDrawcallTrace(DrawcallData& results)
{
    LogOperation(__func__);
    if (!m_traceActive)
        return kStatusWrongState;
    // Same order as in StopRenderingStagesTrace, for the same reasons.
    StopScopeTrace();
    LogDebug(kInterfaceTag, "Getting the final drawcall trace results...");
    const Status status = PollDrawcallTrace(results, true);
    FinishTrace();
    LogDebug(kInterfaceTag, "Drawcall trace is complete.");
    return status;
}

Status ZyvProfilerGL::PrepareDrawcallResults(KVR::TraceData& data, int pid)
{
    LogConversion(__func__, data);
    const std::lock_guard lock(m_resultsMutex);
    // A failure goes back through ProcessTraceDataOf and ends the pass over the processes.
    return m_drawcalls->Add(data, pid);
}

void ZyvProfilerGL::FreeDrawcallData()
{
    const std::lock_guard lock(m_resultsMutex);
    m_drawcalls->Clear();
}

// ---- Settings ----

Status ZyvProfilerGL::SetFrameDelimiters(unsigned int mask)
{
    LogDebug(kInterfaceTag, "User frame delimiters set: 0x%08x", mask);
    // Kept even without a tracker, since Initialize passes it on when it creates one.
    m_userFrameDelimiters = mask;
    if (m_tracker)
        m_tracker->SetUserDelimiterMask(mask);
    return kStatusSuccess;
}

void ZyvProfilerGL::SetTraceTestFile(const char* path, const char* renderer, ReplayCallback done)
{
    // Takes effect at the next StartScopeTrace, which then replays this file and leaves the
    // selected processes alone. Null pointers become empty strings, because a std::string must not
    // be built from null.
    m_testFile = std::make_unique<TraceTestFile>(
        TraceTestFile{path != nullptr ? path : "", renderer != nullptr ? renderer : "", std::move(done)});
}

// ---- Either kind of trace ----

Status ZyvProfilerGL::StartScopeTrace()
{
    if (!m_tracker || m_traceActive)
        return kStatusWrongState;
    m_tracedPids.clear();
    // Remembered separately, because StartReplay lets go of m_testFile and StopScopeTrace still
    // has to know which kind of trace it ends.
    m_replaying = m_testFile != nullptr;
    if (const Status status = m_replaying ? StartReplay() : StartSelectedProcesses(); status != kStatusSuccess)
        return status;

    // Only after m_tracedPids has been filled, as the processing thread walks that list.
    if (ZyvProfilerAPI::m_asyncScopeTraceProcessing)
        StartProcessingThread();
    // Last: from here on another thread may poll or stop.
    m_traceActive = true;
    return kStatusSuccess;
}

Status ZyvProfilerGL::StartReplay()
{
    const std::string& path = m_testFile->path;
    if (!m_tracker->LoadSavedScopeTrace(path, m_testFile->renderer, m_testFile->done))
    {
        LogError(kInterfaceTag, "Failed to load saved trace file '%s'", path.c_str());
        return kStatusFailed;
    }
    int pid = 0;
    // The replay is presented as a process whose name is the path, cut to what a name field can
    // hold. The lookup must use the same cut name, or a long path would not be found.
    if (GetProcessIDByName(ReplayProcessName(path).c_str(), kReplayLookupTimeoutMs, &pid) != kStatusSuccess)
    {
        LogError(kInterfaceTag, "Failed to get the process id for saved trace file '%s'", path.c_str());
        return kStatusNotFound;
    }
    m_tracedPids.push_back(pid);
    // After the last use of `path`, which refers into this object. A replay that fails to start
    // keeps the file, so the next start tries it again; after a success the next trace is a live
    // one.
    m_testFile.reset();
    return kStatusSuccess;
}

Status ZyvProfilerGL::StartSelectedProcesses()
{
    m_tracker->GetSelectedProcesses(m_tracedPids);
    // With nothing selected there is nothing to trace, so the start is refused and m_traceActive
    // stays false.
    if (m_tracedPids.empty())
        return kStatusWrongState;

    LogDebug(kInterfaceTag, "Starting a SCOPE trace for %zu processes...", m_tracedPids.size());
    const ZyvStream::ScopeMode mode =
        m_traceKind == TraceKind::Drawcalls ? ZyvStream::kScopeModeDrawcalls : ZyvStream::kScopeModeRenderingStages;
    for (const int pid : m_tracedPids)
    {
        LogDebug(kInterfaceTag, "Beginning the trace for process ID %d...", pid);
        m_tracker->BeginScopeTrace(pid, mode);
    }
    return kStatusSuccess;
}

void ZyvProfilerGL::StartProcessingThread()
{
    // Started before the callback is set, because OnScopeDataReceived ignores data while the
    // thread is not running.
    m_processingThread->Start([this] { RetrieveAndProcessTraceData(false); });
    m_tracker->SetDataReceivedCallback([this] { OnScopeDataReceived(); });
    OnScopeDataReceived();  // for what came in before the callback was in place
}

void ZyvProfilerGL::OnScopeDataReceived()
{
    // The callback is still in place for a moment after StopScopeTrace has stopped the thread, and
    // a late call then does nothing.
    if (m_processingThread->IsRunning())
        m_processingThread->Signal();
}

void ZyvProfilerGL::StopScopeTrace()
{
    if (!m_tracker)
        return;
    // Once this returns, ProcessForPoll finds no running thread and processes on the caller's own.
    m_processingThread->Stop();
    m_tracker->SetDataReceivedCallback(nullptr);
    // A replay was started without BeginScopeTrace, so it has no capture to end.
    if (m_replaying)
        return;
    for (const int pid : m_tracedPids)
    {
        LogDebug(kInterfaceTag, "Ending the capture for process ID %d...", pid);
        m_tracker->EndScopeTrace(pid);
    }
}

// Undoes what only this trace needed, whichever kind of stop has ended it.
void ZyvProfilerGL::FinishTrace()
{
    // Uses the list kept from the start, since the selection may have changed while the trace ran.
    if (m_traceKind == TraceKind::Drawcalls)
        SwitchMetrics(*m_tracker, m_tracedPids, m_enabledMetricIds, false);
    {
        // The block releases the lock before m_traceActive is cleared.
        const std::lock_guard lock(m_resultsMutex);
        m_renderingStages->ForgetContexts();
        m_drawcalls->ForgetLastFrames();
    }
    // Last: from here on another thread may start.
    m_traceActive = false;
}

Status ZyvProfilerGL::ProcessForPoll(bool final)
{
    // There are three cases. A final poll fetches the last data on this thread. Without a
    // processing thread an ordinary poll does the work itself. With one running it does nothing
    // here, and its caller just collects what that thread has added.
    return final || !m_processingThread->IsRunning() ? RetrieveAndProcessTraceData(final) : kStatusSuccess;
}

Status ZyvProfilerGL::RetrieveAndProcessTraceData(bool final)
{
    if (!m_tracker)
        return kStatusWrongState;
    // Lets one pass run at a time, as the processing thread and a polling caller may both get
    // here. The results lock is taken inside this one, so a thread that holds m_resultsMutex must
    // not call this.
    const std::lock_guard lock(m_passMutex);
    for (const int pid : m_tracedPids)
    {
        // The first failure ends the pass, and the processes after it are not read this time.
        if (const Status status = ProcessTraceDataOf(pid, final); status != kStatusSuccess)
            return status;
    }
    return kStatusSuccess;
}

Status ZyvProfilerGL::ProcessTraceDataOf(int pid, bool final)
{
    KVR::TraceData data;
    const bool processed = final ? m_tracker->GetFinalScopeTraceResults(pid, data, kFinalDataTimeoutMs)
                                 : m_tracker->CopyCaptureBufferAndProcessTraceResults(pid, data);
    // Among all the processes of a device, some are bound to be idle.
    if (!processed && !m_tracker->AreAllProcessesSelected())
    {
        LogError(kInterfaceTag, "Unsuccessful trace for process ID %d.", pid);
        return kStatusNotFound;
    }
    // An unprocessed buffer gets this far only when all processes are selected. It counts as
    // success, so one idle process does not fail the poll.
    if (!processed || data.empty())
        return kStatusSuccess;
    return m_traceKind == TraceKind::Drawcalls ? PrepareDrawcallResults(data, pid)
                                               : PrepareRenderingStagesResults(data, pid);
}

}  // namespace ZyvProfiler
