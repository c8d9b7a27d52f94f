#include <ZyvProfiler/WyxShimConnectionTracker.h>

#include "host/collector/CaptureProgress.h"
#include "host/collector/LogTags.h"
#include "host/collector/connection/ShimConnection.h"
#include "host/collector/metrics/MetricAPI.h"
#include "host/scope/GLESTraceProcessor.h"
#include "host/scope/Logger.h"
#include "protocol/Tokens.h"

#include <cinttypes>
#include <cstring>
#include <utility>

using namespace CoreUtils;
using namespace ZyvStream;

namespace ZyvProfiler
{

WyxShimConnectionTracker::WyxShimConnectionTracker(const std::string& gpuName, bool localMode, bool metricsDisabled)
    : m_progress(std::make_unique<CaptureProgress>()),
      m_metrics(std::make_unique<MetricAPI>()),
      m_connection(std::make_unique<ShimConnection>(this, nullptr, localMode))
{
    m_metrics->Init(m_connection.get(), gpuName, metricsDisabled);
}

WyxShimConnectionTracker::~WyxShimConnectionTracker()
{
    m_connection.reset();
}

bool WyxShimConnectionTracker::IsRunning() const
{
    return m_connection->IsRunning();
}

bool WyxShimConnectionTracker::IsProcessConnected(int pid, std::shared_ptr<ProcessInfo>& out) const
{
    const std::lock_guard lock(m_processMutex);
    const auto entry = m_processes.find(pid);
    if (entry == m_processes.end())
        return false;
    out = entry->second;
    return true;
}

bool WyxShimConnectionTracker::IsProcessConnected(const std::string& name, std::shared_ptr<ProcessInfo>& out) const
{
    const std::lock_guard lock(m_processMutex);
    for (const auto& [pid, process] : m_processes)
    {
        if (process->name == name)
        {
            out = process;
            return true;
        }
    }
    return false;
}

int WyxShimConnectionTracker::GetAvailableProcesses(std::vector<int>& out)
{
    const std::lock_guard lock(m_processMutex);
    for (const auto& [pid, process] : m_processes)
        out.push_back(pid);
    return 0;
}

int WyxShimConnectionTracker::GetSelectedProcesses(std::vector<int>& out)
{
    const std::lock_guard lock(m_processMutex);
    for (const auto& [pid, process] : m_processes)
    {
        if (process->selected)
            out.push_back(pid);
    }
    return 0;
}

bool WyxShimConnectionTracker::SetProcessSelected(int pid, bool selected)
{
    if (pid != kAllProcesses)
        return ChangeProcessSelection(pid, selected) != kStatusFailed;

    const std::lock_guard lock(m_processMutex);
    m_selectAll = selected;
    for (const auto& [knownPid, process] : m_processes)
        process->selected = selected;
    return true;
}

Status WyxShimConnectionTracker::ChangeProcessSelection(int pid, bool selected)
{
    const std::lock_guard lock(m_processMutex);
    const auto entry = m_processes.find(pid);
    if (entry == m_processes.end())
        return kStatusFailed;
    return std::exchange(entry->second->selected, selected) == selected ? kStatusWrongState : kStatusSuccess;
}

void WyxShimConnectionTracker::SetDataReceivedCallback(std::function<void()> callback)
{
    const std::lock_guard lock(m_callbackMutex);
    m_dataReceivedCallback = std::move(callback);
}

bool WyxShimConnectionTracker::BeginScopeTrace(unsigned int pid, unsigned int captureMode)
{
    m_progress->NoteCaptureBegun(pid);
    m_connection->StartScopeTrace(pid, {.scopeMode = captureMode, .frameDelimiters = m_userDelimiterMask.load()});
    return true;
}

bool WyxShimConnectionTracker::EndScopeTrace(unsigned int pid)
{
    m_progress->NoteStopRequested(pid);
    m_connection->StopCapture(pid);
    return true;
}

bool WyxShimConnectionTracker::LoadSavedScopeTrace(const std::string& path, const std::string& name,
                                                   ReplayCallback done)
{
    ForgetReplay();
    if (!m_connection->LoadCaptureFile(path, name, std::move(done)))
        return false;
    if (std::shared_ptr<ProcessInfo> process; IsProcessConnected(ReplayProcessName(path), process))
    {
        m_replayPid = process->pid;
        m_progress->NoteReplayBegun(process->pid);
    }
    return true;
}

// A replay reports no disconnection. Left listed, it would hide the next one that has its pid or its path.
void WyxShimConnectionTracker::ForgetReplay()
{
    if (const std::optional<int> pid = std::exchange(m_replayPid, std::nullopt))
    {
        m_connection->EndReplay(*pid);
        OnApplicationDisconnected(*pid);
        m_progress->Forget(*pid);
    }
}

bool WyxShimConnectionTracker::CopyCaptureBufferAndProcessTraceResults(unsigned int pid, KVR::TraceData& out)
{
    // Before the swap: the metric lock must not be taken while a capture lock is held.
    std::vector<uint64_t> enabledMetrics;
    m_metrics->GetEnabledMetrics(enabledMetrics, pid, kMetricModeDrawcall);

    CapturedBuffer batch;
    m_connection->SwapCaptureBuffer(pid, &batch);
    if (batch.size < sizeof(CaptureHeader))
        return true;
    std::memcpy(batch.data + offsetof(CaptureHeader, pid), &pid, sizeof(CaptureHeader::pid));

    GLESTraceProcessor processor(m_metrics.get(), m_metrics->GpuName(), TraceProcessorOptions{});
    return processor.ProcessTrace(enabledMetrics, kGpuScopeApiWyx, batch.data, batch.size, out);
}

bool WyxShimConnectionTracker::GetFinalScopeTraceResults(unsigned int pid, KVR::TraceData& out, uint64_t timeoutMs)
{
    return m_progress->AwaitFinalData(pid, std::chrono::milliseconds(timeoutMs)) &&
           CopyCaptureBufferAndProcessTraceResults(pid, out);
}

const std::vector<MetricRecord*>& WyxShimConnectionTracker::GetSupportedDrawcallMetrics()
{
    return m_metrics->GetSupportedMetrics();
}

bool WyxShimConnectionTracker::EnableDrawcallMetric(unsigned int pid, unsigned int metricId, bool enable)
{
    const MetricRecord* const metric = m_metrics->FindMetric(metricId);
    if (metric == nullptr)
    {
        LogError(kInterfaceTag, "Could not %s metric ID %d for process %u.", enable ? "enable" : "disable",
                 static_cast<int>(metricId), pid);
        return false;
    }
    m_metrics->SetMetricEnabled(pid, kMetricModeDrawcall, metric, enable);
    return true;
}

void WyxShimConnectionTracker::OnApplicationConnected(unsigned int pid, const std::string& name,
                                                      const std::string& /*renderer*/)
{
    const std::lock_guard lock(m_processMutex);
    std::shared_ptr<ProcessInfo>& process = m_processes[static_cast<int>(pid)];
    if (process)
        return;
    LogDebug(kInterfaceTag, "%s: pid: %u, name: %s", __func__, pid, name.c_str());
    process = std::make_shared<ProcessInfo>(ProcessInfo{name, static_cast<int>(pid), m_selectAll});
}

void WyxShimConnectionTracker::OnApplicationDisconnected(unsigned int pid)
{
    LogDebug(kInterfaceTag, "%s: pid: %u", __func__, pid);
    m_progress->NoteDisconnected(pid);
    const std::lock_guard lock(m_processMutex);
    m_processes.erase(static_cast<int>(pid));
}

void WyxShimConnectionTracker::OnActivityReport(unsigned int pid, uint64_t /*context*/,
                                                const KVR::WyxClientActivityCounts& counts, unsigned int delimiterWord)
{
    LogDebug(kInterfaceTag,
             "%s: Activity report received for process %u, number of activities: %" PRIu64 ", report time: %" PRIu64,
             __func__, pid, counts.activityCount, counts.reportTime);
    if (counts.reportTime != 0)
        m_progress->NoteDelivery(pid);
    m_userDelimiterSupport = delimiterWord == 0 ? UserDelimiterSupport::Unsupported : UserDelimiterSupport::Supported;
}

void WyxShimConnectionTracker::OnGpuScopeAPICaptureFinished(unsigned int pid)
{
    m_progress->NoteCaptureFinished(pid);
}

void WyxShimConnectionTracker::OnGpuScopeAPIBufferReceived(unsigned int pid)
{
    m_progress->NoteDelivery(pid);
    std::unique_lock lock(m_callbackMutex);
    const std::function<void()> callback = m_dataReceivedCallback;
    lock.unlock();
    if (callback)
        callback();
}

}  // namespace ZyvProfiler
