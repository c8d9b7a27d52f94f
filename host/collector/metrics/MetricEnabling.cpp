// Turning the metrics enabled for a process into requests to its shim.
#include "host/collector/connection/ShimConnection.h"
#include "host/collector/metrics/MetricAPI.h"

#include <algorithm>

namespace ZyvProfiler
{
namespace
{

// The name alone is not enough: a hardware metric called "FPS" has a definition and is therefore
// not taken for the built-in one.
bool IsBuiltIn(const MetricRecord& metric, const BuiltInMetric& builtIn)
{
    return metric.definition == nullptr && metric.name == builtIn.name && metric.modeMask == builtIn.modeMask;
}

bool NeedsFrameTimes(const MetricRecord* metric)
{
    return IsBuiltIn(*metric, kFpsMetric) || IsBuiltIn(*metric, kFrameTimeMetric);
}

}  // namespace

void MetricAPI::SetMetricEnabled(uint32_t pid, uint32_t mode, const MetricRecord* metric, bool enable)
{
    if (pid == kNoProcess || metric == nullptr)
        return;
    const std::lock_guard lock(m_mutex);
    // Gives the context slots for the listed metrics' countables before any is enabled, unless it
    // has slots already.
    PrepareContext(pid, metric->context, mode);
    // Repeated calls stop here, which keeps the reference counts balanced. Enabling a metric twice
    // counts its countables once, and disabling one that is not enabled cannot take a count below
    // zero.
    if (!UpdateEnabledSet(pid, mode, metric, enable))
        return;

    ModeState& state = StateOf(mode);
    state.values[pid].try_emplace(metric->context);
    // RecordDerivedValue leaves out a process that this store lacks, so without this entry the
    // values of a metric such as FPS would be dropped.
    if (metric->countables.empty())
        state.derivedValues[pid].try_emplace(metric->context);

    for (const MetricCountable& countable : metric->countables)
    {
        if (enable)
            AcquireCountable(pid, metric->context, mode, countable);
        else
            ReleaseCountable(pid, metric->context, mode, countable);
    }

    // The two calls below use the connection without checking it, so the null check has to stay
    // ahead of them.
    if (mode != kMetricModePeriodic || m_connection == nullptr)
        return;
    if (enable)
        StartPeriodicReports(pid, *metric);
    else
        StopUnneededPeriodicReports(pid);
}

void MetricAPI::GetEnabledMetrics(std::vector<uint64_t>& out, uint32_t pid, uint32_t mode)
{
    out.clear();
    const std::lock_guard lock(m_mutex);
    const ByPid<MetricSet>& enabled = StateOf(mode).enabled;
    if (const auto entry = enabled.find(pid); entry != enabled.end())
    {
        // The set is ordered by record address, so the ids come in no particular order.
        for (const MetricRecord* metric : entry->second)
            out.push_back(metric->id);
    }
}

// Whether that was a change.
bool MetricAPI::UpdateEnabledSet(uint32_t pid, uint32_t mode, const MetricRecord* metric, bool enable)
{
    ByPid<MetricSet>& enabled = StateOf(mode).enabled;
    MetricSet& metrics = enabled[pid];
    // Worked out before the erase below, which destroys the set that `metrics` refers to. That
    // erase also clears away the empty set made by disabling a metric for a process that had none.
    const bool changed = enable ? metrics.insert(metric).second : metrics.erase(metric) != 0;
    if (metrics.empty())
        enabled.erase(pid);
    return changed;
}

void MetricAPI::AcquireCountable(uint32_t pid, uint64_t context, uint32_t mode, const MetricCountable& countable)
{
    ModeState& state = StateOf(mode);
    // Replaces the whole slot, so an earlier sample and its time are gone once the countable is
    // enabled again.
    state.values[pid][context][KeyOf(countable)] = {.sample = countable, .enabled = true};
    // Counts are kept per process and mode, not per context. If two metrics need the same
    // countable, the first takes the count to 1 and sends the request, and the second takes it to
    // 2 and sends nothing.
    if (++state.references[pid][KeyOf(countable)] == 1)
        RequestCountable(pid, mode, countable, true);
}

void MetricAPI::ReleaseCountable(uint32_t pid, uint64_t context, uint32_t mode, const MetricCountable& countable)
{
    ModeState& state = StateOf(mode);
    // Only the flag changes. The last sample stays and can still be read.
    state.values[pid][context][KeyOf(countable)].enabled = false;
    if (--state.references[pid][KeyOf(countable)] == 0)
        RequestCountable(pid, mode, countable, false);
}

void MetricAPI::RequestCountable(uint32_t pid, uint32_t mode, const MetricCountable& countable, bool enable)
{
    if (m_connection == nullptr)
        return;
    switch (mode)
    {
    case kMetricModePeriodic:
        m_connection->EnablePeriodicCounter(pid, countable.group, countable.countable, enable);
        break;
    case kMetricModeDrawcall: m_connection->SetScopeMetric(pid, countable.group, countable.countable, enable); break;
    case kMetricModeRenderCall:
        m_connection->EnableRenderCallCounter(pid, countable.group, countable.countable, enable);
        break;
    default: break;
    }
}

void MetricAPI::StartPeriodicReports(uint32_t pid, const MetricRecord& enabledMetric)
{
    // The metric is already in the set, so a size of 1 means that it is the first one for this
    // process.
    if (StateOf(kMetricModePeriodic).enabled[pid].size() == 1)
        m_connection->EnablePeriodicMetrics(pid, true);
    if (NeedsFrameTimes(&enabledMetric))
        m_connection->EnableFrameTimeReports(pid, true);
}

void MetricAPI::StopUnneededPeriodicReports(uint32_t pid)
{
    const ByPid<MetricSet>& enabled = StateOf(kMetricModePeriodic).enabled;
    const auto remaining = enabled.find(pid);
    if (remaining == enabled.end())
        m_connection->EnablePeriodicMetrics(pid, false);
    // Runs after the metric has left the set. With FPS and Avg Frame Time both enabled, disabling
    // FPS leaves the reports on, and disabling the other one then stops them.
    if (remaining == enabled.end() || std::none_of(remaining->second.begin(), remaining->second.end(), NeedsFrameTimes))
        m_connection->EnableFrameTimeReports(pid, false);
}

}  // namespace ZyvProfiler
