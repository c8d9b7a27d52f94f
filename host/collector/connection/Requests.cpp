// What the host asks of a shim.
#include "host/collector/LogTags.h"
#include "host/collector/connection/ShimConnection.h"
#include "host/scope/Logger.h"
#include "protocol/Tokens.h"

using namespace CoreUtils;
using namespace ZyvStream;

namespace ZyvProfiler
{
namespace
{

// The argument of the requests about metrics and counters.
constexpr uint32_t kMetricRequestArgument = 1;
constexpr uint32_t kSamplingPeriodMs = 50;

// A shim refuses a capture while its capture target is 0, and looks no further at it.
constexpr uint32_t kCaptureTargetSet = 1;

CounterCommand CounterRequest(CounterList list, uint32_t group, uint32_t countable, bool enable)
{
    return {.list = list, .enable = enable, .group = group, .counter = countable};
}

}  // namespace

bool ShimConnection::SendToken(ConnectionRecord& record, uint32_t argument, uint32_t id, Bytes payload)
{
    const std::lock_guard lock(record.sendMutex);
    LogDebug(kConnectionTag, "[pid:%u] Sending ZYVSTREAM Token 0x%0X", record.pid.load(), id);

    const ZYVSTREAMHeader header = {id, static_cast<uint32_t>(payload.size()), argument};
    ByteBuffer& token = record.sendBuffer;
    token.Reset();
    return record.socket != kNoSocket && token.Append(&header, sizeof(header)) &&
           token.Append(payload.data(), header.payloadLength) && SendAll(record.socket, token.Unread());
}

// The caller holds the manager's lock.
ConnectionRecord* ShimConnection::FindRecord(uint32_t pid) const
{
    const auto entry = m_recordsByPid.find(pid);
    return entry == m_recordsByPid.end() ? nullptr : entry->second;
}

template <typename Action>
void ShimConnection::ForEachAddressee(uint32_t pid, Action&& action)
{
    const std::lock_guard lock(m_mutex);
    for (const auto& [knownPid, record] : m_recordsByPid)
    {
        if (pid == kEveryProcess || pid == knownPid)
            action(*record);
    }
}

void ShimConnection::SendRequest(uint32_t pid, uint32_t argument, uint32_t id, Bytes payload)
{
    ForEachAddressee(pid, [&](ConnectionRecord& record) { SendToken(record, argument, id, payload); });
}

void ShimConnection::SetScopeMetric(uint32_t pid, uint32_t metricId, uint32_t value, bool add)
{
    const ScopeMetricCommand command = {.add = add, .metricId = metricId, .value = value};
    SendRequest(pid, kMetricRequestArgument, kTokenScopeMetric, BytesOf(command));
}

void ShimConnection::SetBaseScopeMetrics(uint32_t pid, bool add)
{
    for (const uint32_t metricId : kBaseScopeMetrics)
        SetScopeMetric(pid, metricId, 0, add);
}

// A shim removes metrics only while no session runs, and it starts one only at its next frame: a process whose trace
// has been started keeps them, or its session would not start for want of metrics.
void ShimConnection::RemoveBaseScopeMetricsWithoutTrace()
{
    ForEachAddressee(kEveryProcess, [](ConnectionRecord& record) {
        if ((record.captureFlags & kCaptureScopeTrace) != 0)
            return;
        for (const uint32_t metricId : kBaseScopeMetrics)
            SendToken(record, kMetricRequestArgument, kTokenScopeMetric,
                      BytesOf(ScopeMetricCommand{.metricId = metricId}));
    });
}

void ShimConnection::EnablePeriodicMetrics(uint32_t pid, bool enable)
{
    if (enable)
        SendRequest(pid, 0, kTokenMetricsOn, BytesOf(MetricsOnCommand{.periodMs = kSamplingPeriodMs}));
    else
        SendRequest(pid, 0, kTokenMetricsOff);
}

void ShimConnection::EnableSnapshotFiles(uint32_t pid, bool enable)
{
    if (enable)
        SendRequest(pid, 0, kTokenSnapshotFilesOn, BytesOf(uint64_t{0}));
    else
        SendRequest(pid, 0, kTokenSnapshotFilesOff);
}

void ShimConnection::EnableRenderCallCounter(uint32_t pid, uint32_t group, uint32_t countable, bool enable)
{
    SendRequest(pid, kMetricRequestArgument, kTokenCounterRequest,
                BytesOf(CounterRequest(kRenderCallCounters, group, countable, enable)));
}

void ShimConnection::EnablePeriodicCounter(uint32_t pid, uint32_t group, uint32_t countable, bool enable)
{
    SendRequest(pid, kMetricRequestArgument, kTokenCounterRequest,
                BytesOf(CounterRequest(kPeriodicCounters, group, countable, enable)));
}

void ShimConnection::EnableFrameTimeReports(uint32_t pid, bool enable)
{
    // Unlike the other settings, this one has 0 for its size.
    SendRequest(pid, kMetricRequestArgument, kTokenFrameTime, BytesOf(Setting{.size = 0, .value = enable}));
}

// The caller holds the manager's lock.
void ShimConnection::SendToContexts(ConnectionRecord& record, uint32_t id, Bytes payload)
{
    for (const auto& [contextId, counts] : record.contexts)
        SendToken(record, contextId, id, payload);
}

void ShimConnection::EnableOverrideSettings(uint32_t pid, uint32_t id, Bytes payload)
{
    const std::lock_guard lock(m_mutex);
    if (pid != kEveryProcess && FindRecord(pid) == nullptr)
        LogWarning(kConnectionTag, "EnableOverrideSettings[Missing AppData]");
    ForEachAddressee(pid, [&](ConnectionRecord& record) { SendToContexts(record, id, payload); });
}

// The caller holds the manager's lock.
ConnectionRecord* ShimConnection::FindRecordToCapture(uint32_t pid) const
{
    ConnectionRecord* const record = FindRecord(pid);
    if (record == nullptr)
        LogError(kConnectionTag, "Cannot start a capture for process id %d as there is no connection to that process.",
                 static_cast<int>(pid));
    return record;
}

void ShimConnection::StartCapture(uint32_t pid, uint32_t flags, uint32_t scopeMode, bool verbose)
{
    const std::lock_guard lock(m_mutex);
    ConnectionRecord* const record = FindRecordToCapture(pid);
    if (record == nullptr)
        return;
    if (flags & kCaptureSnapshot)
        StartSnapshot(*record, pid, verbose);
    if (flags & kCaptureScopeTrace)
        StartScopeTrace(*record, pid, {.scopeMode = scopeMode, .frameDelimiters = std::nullopt});
}

void ShimConnection::StartScopeTrace(uint32_t pid, const ScopeTraceSetup& setup)
{
    const std::lock_guard lock(m_mutex);
    if (ConnectionRecord* const record = FindRecordToCapture(pid))
        StartScopeTrace(*record, pid, setup);
}

void ShimConnection::StartSnapshot(ConnectionRecord& record, uint32_t pid, bool verbose)
{
    record.snapshotFileArrived = false;
    record.screenshotFileArrived = false;
    const uint32_t context = ChooseSnapshotContext(record.contexts, verbose);
    if (verbose)
        LogInfo(kConnectionTag, "Starting DCAP Capture (process:%u, context:%u)", pid, context);

    // Before the request, or a quick shim's files would be taken for abandoned ones.
    record.captureFlags |= kCaptureSnapshot;
    SendToken(record, context, kTokenSelectCaptureContext);
    SendToken(record, context, kTokenCaptureTarget, BytesOf(kCaptureTargetSet));
    SendToken(record, context, kTokenSnapshotContext, BytesOf(SnapshotContextCommand{.screenshot = 1, .option = 1}));
    SendToken(record, pid, kTokenStartCapture, BytesOf(StartCaptureCommand{.captureFrames = kKeepSnapshotFile}));
    EnableSnapshotFiles(pid, true);
}

void ShimConnection::StartScopeTrace(ConnectionRecord& record, uint32_t pid, const ScopeTraceSetup& setup)
{
    SwapCaptureBuffer(pid, nullptr);
    SendScopeTraceSetup(record, pid, setup);
    record.captureFlags |= kCaptureScopeTrace;
    m_tracedPids[pid] = setup;
}

// The caller holds the manager's lock. The delimiters are the whole process's, and reach it also before any of its
// contexts has been announced, as when its connection has just come back.
void ShimConnection::SendScopeTraceSetup(ConnectionRecord& record, uint32_t pid, const ScopeTraceSetup& setup)
{
    if (const std::optional<uint32_t> mask = setup.frameDelimiters)
    {
        const auto send = [&](uint32_t id, uint32_t value) {
            const Setting setting = {.value = value};
            if (record.contexts.empty())
                SendToken(record, 0, id, BytesOf(setting));
            SendToContexts(record, id, BytesOf(setting));
        };
        send(kTokenSetAutoDelimiter, *mask == 0 ? 1 : 0);
        if (*mask != 0)
            send(kTokenSetFrameDelimiters, *mask);
    }
    SetBaseScopeMetrics(pid, true);
    SendToken(record, 0, kTokenScopeStart, BytesOf(Setting{.value = setup.scopeMode}));
}

// The caller holds the manager's lock. Left to run, the trace would go on costing the application its work and
// sending buffers for this host to drop, for as long as the application runs. A trace of this host's own begins afresh
// in its own mode whether this one has stopped or not.
void ShimConnection::StopForeignScopeTrace(ConnectionRecord& record)
{
    LogInfo(kConnectionTag, "[pid:%u] Stopping a GPU scope trace that this host did not start.", record.pid.load());
    SendToken(record, 0, kTokenScopeStop);
    record.unconfirmedScopeStop = ScopeStop::ForeignTrace;
}

void ShimConnection::StopCapture(uint32_t pid)
{
    const std::lock_guard lock(m_mutex);
    m_tracedPids.erase(pid);
    ConnectionRecord* const record = FindRecord(pid);
    if (record == nullptr)
        return;
    const uint32_t flags = record->captureFlags.exchange(0);
    if (flags & kCaptureScopeTrace)
    {
        SendToken(*record, 0, kTokenScopeStop);
        record->unconfirmedScopeStop = ScopeStop::OwnTrace;
    }
    if (flags & kCaptureSnapshot)
        EnableSnapshotFiles(pid, false);
}

// The caller holds the manager's lock. The requests follow a process to its newest connection, but the ones before it
// may hold buffers that no swap has taken yet, and may read more until they see their end. All of them came before
// what the newest one has received, and go ahead of it, oldest first.
void ShimConnection::TakeOverEarlierCaptures(ConnectionRecord& newest)
{
    for (ConnectionRecord& earlier : m_records)
    {
        if (&earlier == &newest)
            return;
        if (earlier.identified && earlier.pid == newest.pid && !newest.capture.TakeOver(earlier.capture))
            LogError(kConnectionTag, "[pid:%u] The capture buffer is full. Dropping an earlier connection's buffers.",
                     newest.pid.load());
    }
}

void ShimConnection::SwapCaptureBuffer(uint32_t pid, CapturedBuffer* out)
{
    const std::lock_guard lock(m_mutex);
    if (ConnectionRecord* const record = FindRecord(pid))
    {
        TakeOverEarlierCaptures(*record);
        record->SetState(CaptureBufferState::Filling);
        record->capture.Swap(out);
    }
}

}  // namespace ZyvProfiler
