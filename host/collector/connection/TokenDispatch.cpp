// What the host does with each token of a shim or a capture file.
#include "host/collector/LogTags.h"
#include "host/collector/connection/AbandonedFiles.h"
#include "host/collector/connection/ShimConnection.h"
#include "host/scope/Logger.h"
#include "protocol/Tokens.h"

#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cstddef>
#include <cstring>
#include <utility>

using namespace CoreUtils;
using namespace ZyvStream;

namespace ZyvProfiler
{
namespace
{

// The size words above which an old activity record has its swap counts, and its time.
constexpr uint32_t kLegacySizeWithoutSwaps = 19;
constexpr uint32_t kLegacySizeWithoutTime = 27;

template <typename Record>
std::optional<Record> ReadWhole(const Token& token)
{
    return ByteReader(token.payload).Read<Record>();
}

// For a record that older shims send without its last fields. Those keep their defaults.
template <typename Record>
std::optional<Record> ReadAtLeast(const Token& token, size_t required)
{
    if (token.payload.size() < required)
        return std::nullopt;
    Record record;
    std::memcpy(static_cast<void*>(&record), token.payload.data(), std::min(token.payload.size(), sizeof(Record)));
    return record;
}

// The same for a record that states its size, which the payload must bear out.
template <typename Record>
std::optional<Record> ReadSized(const Token& token, size_t required)
{
    const std::optional<Record> record = ReadAtLeast<Record>(token, required);
    if (record && token.payload.size() < std::min<size_t>(record->size, sizeof(Record)))
        return std::nullopt;
    return record;
}

template <typename FileRecord>
std::optional<std::string> ReadPath(const Token& token)
{
    const std::optional<FileRecord> file = ReadWhole<FileRecord>(token);
    if (!file)
        return std::nullopt;
    return std::string(TextOf(file->path));
}

void StoreVersionWords(const Token& token, std::array<uint32_t, 2>& words)
{
    if (const std::optional<Versions> versions = ReadWhole<Versions>(token))
        words = {versions->reportsVersion, versions->commandsVersion};
}

double ValueOf(const CounterValue& counter)
{
    constexpr double kPercent = 100;
    const auto low = static_cast<uint32_t>(counter.value);
    switch (counter.valueType)
    {
    case kCounterU32: return low;
    case kCounterU64: return static_cast<double>(counter.value);
    case kCounterFloat: return std::bit_cast<float>(low);
    case kCounterPercentage: return std::bit_cast<float>(low) * kPercent;
    case kCounterDouble: return std::bit_cast<double>(counter.value);
    case kCounterDoublePercentage: return std::bit_cast<double>(counter.value) * kPercent;
    default: return 0;
    }
}

}  // namespace

void ShimConnection::DispatchToken(ConnectionRecord& record, Bytes bytes)
{
    const std::optional<Token> token = FirstToken(bytes);
    if (!token)
        return;
    switch (token->header.id)
    {
    case kTokenProcessInfo: HandleIdentification(record, *token); break;
    case kTokenVersions: StoreVersionWords(*token, record.versionWords); break;
    case kTokenCapabilities: HandleCapabilities(record, *token); break;
    case kTokenLegacyContextInfo: StoreVersionWords(*token, record.legacyContextWords); break;
    case kTokenContextInfo: HandleContextInfo(record, *token); break;
    case kTokenLegacyContextActivity: HandleLegacyContextActivity(record, *token); break;
    case kTokenContextActivity: HandleContextActivity(record, *token); break;
    case kTokenMetricValue:
    case kTokenCounterValue: HandleCounterValue(record, *token); break;
    case kTokenFrameTime: HandleFrameRate(record, *token); break;
    case kTokenScopeBuffer: HandleScopeBuffer(record, *token); break;
    case kTokenScopeStopped: HandleScopeStopped(record); break;
    case kTokenInfoLog: HandleInfoLog(record, *token); break;
    case kTokenDCAPFile:
        if (const std::optional<std::string> path = ReadPath<SnapshotFile>(*token))
            HandleSnapshotFile(record, SnapshotPart::Capture, *path);
        break;
    case kTokenScreenshotFile:
        if (const std::optional<std::string> path = ReadPath<ScreenshotFile>(*token))
            HandleSnapshotFile(record, SnapshotPart::Screenshot, *path);
        break;
    default: break;
    }
}

void ShimConnection::HandleIdentification(ConnectionRecord& record, const Token& token)
{
    // A capture file has its identity from its header. Claiming another pid, it could take a connected process's
    // place, and no request would reach that process again.
    if (record.isReplay)
        return;
    if (const std::optional<ProcessIdentification> identification = ReadWhole<ProcessIdentification>(token))
        Identify(record, *identification);
}

void ShimConnection::Identify(ConnectionRecord& record, const ProcessIdentification& identification)
{
    const std::string renderer(TextOf(identification.renderer));
    record.name = TextOf(identification.name);
    record.pid = identification.pid;
    record.identified = true;
    {
        const std::lock_guard lock(m_mutex);
        m_renderer = renderer;
        if (!m_running)
            return;
        m_recordsByPid[identification.pid] = &record;
        // A process whose connection broke in mid-trace and came back is traced again. Its shim ended the trace, and
        // reset its delimiters, as the connection broke. A new process with the pid of a traced one that has ended is
        // taken for it: its name could tell them apart only where neither program renames itself.
        if (const auto traced = m_tracedPids.find(identification.pid); traced != m_tracedPids.end())
        {
            LogInfo(kConnectionTag, "[pid:%u] Starting the GPU scope trace again on the new connection.",
                    identification.pid);
            SendScopeTraceSetup(record, identification.pid, traced->second);
            record.captureFlags |= kCaptureScopeTrace;
        }
    }
    LogInfo(kConnectionTag, "[pid:%u] Completed a connection to process '%s'", identification.pid, record.name.c_str());
    record.SetState(WyxConnectionState::Ready);
    m_listener.OnApplicationConnected(identification.pid, record.name, renderer);
}

void ShimConnection::HandleCapabilities(const ConnectionRecord& record, const Token& token)
{
    ByteReader reader(token.payload);
    while (const std::optional<uint32_t> id = reader.Read<uint32_t>())
    {
        if (std::count(std::begin(kOptionalCapabilities), std::end(kOptionalCapabilities), *id) != 0)
        {
            const std::lock_guard lock(m_mutex);
            m_capabilities.insert(*id);
        }
        if (*id == kUpdatableDriverCapability)
            LogInfo(kConnectionTag, "[pid:%u] Connected to an updatable driver shim.", record.pid.load());
        m_listener.OnCapabilityReported(record.pid, *id);
    }
}

void ShimConnection::HandleContextInfo(ConnectionRecord& record, const Token& token)
{
    if (!m_running)
        return;
    // A short record announces its context all the same: the context is to get the settings of a trace and may be
    // chosen for a snapshot. Only the thread id needs the record to reach that far.
    const std::optional<ContextInfo> info = ReadAtLeast<ContextInfo>(token, offsetof(ContextInfo, handleLow));

    const std::lock_guard lock(m_mutex);
    if (info && info->threadId != 0)
        m_listener.OnValueReported(record.pid, info->threadId);
    record.contexts[token.header.argument] = {};
}

void ShimConnection::HandleLegacyContextActivity(ConnectionRecord& record, const Token& token)
{
    // The old record is the beginning of today's.
    const auto activity = ReadSized<ContextActivity>(token, offsetof(ContextActivity, windowSwaps));
    if (!activity || !m_running)
        return;
    KVR::WyxClientActivityCounts counts = {.activityCount = activity->drawCount};
    if (activity->size > kLegacySizeWithoutSwaps)
    {
        counts.windowSwapCount = activity->windowSwaps;
        counts.offscreenSwapCount = activity->offscreenSwaps;
        counts.delimiterCount = activity->windowSwaps + activity->offscreenSwaps;
    }
    if (activity->size > kLegacySizeWithoutTime)
        counts.reportTime = activity->time;

    const std::lock_guard lock(m_mutex);
    record.contexts[token.header.argument] = counts;
}

void ShimConnection::HandleContextActivity(ConnectionRecord& record, const Token& token)
{
    const auto activity = ReadSized<ContextActivity>(token, offsetof(ContextActivity, reserved2));
    if (!activity || !m_running)
        return;
    const bool hasContext = activity->size >= offsetof(ContextActivity, delimiterMask);
    const bool hasDelimiter = activity->size >= sizeof(ContextActivity);
    const KVR::WyxClientActivityCounts counts = {activity->drawCount, activity->windowSwaps, activity->offscreenSwaps,
                                                 activity->time, activity->frameCount};

    const std::lock_guard lock(m_mutex);
    if (hasContext)
        m_listener.OnValueReported(record.pid, activity->handle);
    record.contexts[token.header.argument] = counts;
    m_listener.OnActivityReport(record.pid, hasContext ? activity->handle : 0, counts,
                                hasDelimiter ? activity->delimiterMask : 0);
}

void ShimConnection::HandleCounterValue(const ConnectionRecord& record, const Token& token)
{
    // The older token names its source in the header, and ends before the context.
    const bool sourceInHeader = token.header.id == kTokenMetricValue;
    const auto counter =
        ReadAtLeast<CounterValue>(token, sourceInHeader ? offsetof(CounterValue, context) : sizeof(CounterValue));
    if (!counter || counter->list != kPeriodicCounters)
        return;
    const uint64_t source = sourceInHeader ? token.header.argument : counter->context;
    if (sourceInHeader && source != 0)
        m_listener.OnValueReported(record.pid, source);
    m_metricsListener.OnMetricValue(record.pid, source, counter->group, counter->counter, counter->windowUs,
                                    ValueOf(*counter));
}

void ShimConnection::HandleFrameRate(const ConnectionRecord& record, const Token& token)
{
    if (const std::optional<FrameRate> rate = ReadSized<FrameRate>(token, offsetof(FrameRate, reserved2)))
        m_metricsListener.OnFrameTime(record.pid, rate->size >= sizeof(FrameRate) ? rate->context : 0,
                                      rate->framesPerSecond);
}

void ShimConnection::HandleScopeBuffer(ConnectionRecord& record, const Token& token)
{
    // The capture buffer is walked by the streams' own sizes. A chunk that is shorter or longer than its stream claims
    // would swallow, or be taken for the start of, those that follow it.
    ByteReader reader(token.payload);
    const std::optional<GPUScopeAPIBufferHeader> chunk = reader.Read<GPUScopeAPIBufferHeader>();
    if (!chunk || !reader.Take(chunk->blockStart[0]) || !reader.Rest().empty())
        return;

    const uint32_t pid = record.pid;
    LogDebug(kConnectionTag, "[pid:%u] Received GPUScopeAPI buffer: [size %u][instance %u][context 0x%" PRIx64 "]", pid,
             token.header.payloadLength, token.header.argument, chunk->context);
    if (!record.isReplay && !IsOwnScopeData(record))
        return;
    if (!record.capture.Append(pid, token.whole, [this, pid] { m_listener.OnGpuScopeAPIBufferReceived(pid); }))
        LogError(kConnectionTag, "[pid:%u] The capture buffer is full. Dropping a GPUScopeAPI buffer.", pid);
}

// A trace whose host has gone runs on in the application, and sends to whichever host connects next. Kept, its buffers
// would grow the capture buffer for as long as the application runs. This host keeps what its own trace sends, up to
// the confirmation of its stop, and stops any other trace at its first buffer.
bool ShimConnection::IsOwnScopeData(ConnectionRecord& record)
{
    const std::lock_guard lock(m_mutex);
    if ((record.captureFlags & kCaptureScopeTrace) != 0 || record.unconfirmedScopeStop == ScopeStop::OwnTrace)
        return true;
    if (record.unconfirmedScopeStop == ScopeStop::None)
        StopForeignScopeTrace(record);
    return false;
}

void ShimConnection::HandleScopeStopped(ConnectionRecord& record)
{
    LogInfo(kConnectionTag, "[pid:%u] Received a trace end confirmation.", record.pid.load());
    {
        // An idle application confirms a stop late, and by then the next trace may have been started, in it or in
        // another process. Such a trace would stay empty if its metrics were switched off.
        const std::lock_guard lock(m_mutex);
        if (std::exchange(record.unconfirmedScopeStop, ScopeStop::None) != ScopeStop::None &&
            (record.captureFlags & kCaptureScopeTrace) != 0)
            return;
        RemoveBaseScopeMetricsWithoutTrace();
    }
    FinishCapture(record);
}

void ShimConnection::FinishCapture(ConnectionRecord& record)
{
    record.SetState(CaptureBufferState::Captured);
    m_listener.OnGpuScopeAPICaptureFinished(record.pid);
}

void ShimConnection::HandleInfoLog(const ConnectionRecord& record, const Token& token)
{
    if (const auto reply = ReadAtLeast<CompileCheckReply>(token, offsetof(CompileCheckReply, vertexLength)))
        m_listener.OnDataBlockReceived(record.pid, reply->requestId, token.payload.data(), token.header.payloadLength);
}

void ShimConnection::HandleSnapshotFile(ConnectionRecord& record, SnapshotPart part, const std::string& path)
{
    const bool isCapture = part == SnapshotPart::Capture;
    LogDebug(kConnectionTag, "Received %s file '%s'", isCapture ? "DCAP" : "screenshot", path.c_str());
    (isCapture ? record.snapshotFileArrived : record.screenshotFileArrived) = true;

    if ((record.captureFlags & kCaptureSnapshot) == 0)
    {
        LogError(kConnectionTag, "Unexpected snapshot %s received. Was snapshot cancelled?",
                 isCapture ? "capture" : "screenshot");
        if (!record.isReplay)
            DeleteAbandonedFile(path, record.name);
    }
    else if (isCapture)
    {
        m_listener.OnDCAPFileReceived(record.pid, path);
    }
    else
    {
        m_listener.OnScreenshotFileReceived(record.pid, path);
    }

    if (record.snapshotFileArrived && record.screenshotFileArrived)
        m_listener.OnSnapshotComplete(record.pid);
}

}  // namespace ZyvProfiler
