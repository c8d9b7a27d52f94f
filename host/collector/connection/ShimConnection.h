#pragma once

#include "host/collector/StartThread.h"
#include "host/collector/connection/ConnectionRecord.h"
#include "host/collector/connection/TokenFraming.h"

#include <ZyvProfiler/ReplayCallback.h>
#include <ZyvProfiler/ShimListeners.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

namespace ZyvProfiler
{

// The name under which a capture file's process is listed: as much of the path as a name can hold.
std::string ReplayProcessName(const std::string& path);

// The host's side of the shim protocol. One thread looks for shims; each connection has another that reads it and
// reports to the listeners. Any thread may send requests.
class ShimConnection
{
public:
    using ConnectionRecord = ZyvProfiler::ConnectionRecord;

    enum class Transport
    {
        Tcp,    // every shim that listens on the port, one after the other
        Local,  // the shim of this process, once
        None,   // no shim is looked for, and no thread started
    };

    // As the pid of a request: every identified process.
    static constexpr uint32_t kEveryProcess = 0;

    // Either listener may be null. They must outlive this object.
    ShimConnection(WyxShimConnectionListener* connectionListener, WyxShimMetricsListener* metricsListener,
                   bool localMode);
    ShimConnection(WyxShimConnectionListener* connectionListener, WyxShimMetricsListener* metricsListener,
                   Transport transport);
    ~ShimConnection();
    ShimConnection(const ShimConnection&) = delete;
    ShimConnection& operator=(const ShimConnection&) = delete;

    // What it keeps of the processes that it has met. A long-running host must let go of those that have gone.
    struct Holdings
    {
        size_t records = 0;     // each with its buffers
        size_t listedPids = 0;  // that requests reach
        size_t threads = 0;     // started and not yet joined

        bool operator==(const Holdings&) const = default;
    };

    bool IsRunning() const { return m_running; }
    Holdings Held() const;
    // Whether any process has listed one of the optional snapshot capabilities.
    bool HasCapability(uint32_t id) const;
    // Of the process that identified itself last.
    std::string Renderer() const;

    // ---- Connections (ShimConnection.cpp) ----

    // The record takes over the socket, and belongs to this object.
    ConnectionRecord& CreateConnectionRecord(int socket);
    // Dispatches the framed tokens of `source` until it ends or breaks the protocol, then disconnects the record.
    // A record that is told to stop stays connected.
    void ReceiveTokens(ConnectionRecord& record, const ByteSource& source);
    // Closes the socket. It neither stops nor joins the record's thread.
    static void DisconnectProcess(ConnectionRecord& record);

    // ---- Requests (Requests.cpp). One for an unknown pid is dropped. ----

    static bool SendToken(ConnectionRecord& record, uint32_t argument, uint32_t id, ZyvStream::Bytes payload = {});

    void SetScopeMetric(uint32_t pid, uint32_t metricId, uint32_t value, bool add);
    void EnablePeriodicMetrics(uint32_t pid, bool enable);
    void EnableSnapshotFiles(uint32_t pid, bool enable);
    void EnableRenderCallCounter(uint32_t pid, uint32_t group, uint32_t countable, bool enable);
    void EnablePeriodicCounter(uint32_t pid, uint32_t group, uint32_t countable, bool enable);
    void EnableFrameTimeReports(uint32_t pid, bool enable);
    // Sends the token once for each context of the process.
    void EnableOverrideSettings(uint32_t pid, uint32_t id, ZyvStream::Bytes payload);
    // `flags` are CaptureFlag bits.
    void StartCapture(uint32_t pid, uint32_t flags, uint32_t scopeMode, bool verbose);
    void StopCapture(uint32_t pid);

    // How a process is traced. A shim ends the trace, and resets its frame delimiters, when its host goes: should the
    // process's connection come back in mid-trace, it is set up and started again.
    struct ScopeTraceSetup
    {
        uint32_t scopeMode = 0;
        // 0 has each context choose its own; none leaves the shim's choice as it is.
        std::optional<uint32_t> frameDelimiters;
    };
    // A scope trace with its delimiters, which a start by StartCapture leaves alone.
    void StartScopeTrace(uint32_t pid, const ScopeTraceSetup& setup);

    // Hands out what the process has captured since the last swap, or drops it when `out` is null.
    void SwapCaptureBuffer(uint32_t pid, CapturedBuffer* out);

    // ---- Received tokens (TokenDispatch.cpp) ----

    // Ignores a token that is unknown, or shorter than its layout.
    void DispatchToken(ConnectionRecord& record, ZyvStream::Bytes bytes);

    // ---- Capture files (CaptureFileReplay.cpp) ----

    // Presents the file as a process named `path` with the renderer `name`, and starts replaying it.
    bool LoadCaptureFile(const std::string& path, const std::string& name, ReplayCallback done);
    // Cuts the replay of that pid short, if there is one, and returns when its thread has reported its end.
    void EndReplay(uint32_t pid);

private:
    enum class SnapshotPart
    {
        Capture,
        Screenshot,
    };

    void ConnectionThread();
    ConnectionRecord* ConnectToProcess();
    bool AwaitIdentification(const ConnectionRecord& record) const;
    void Abandon(ConnectionRecord& record);
    void CommunicationThread(ConnectionRecord& record);
    bool DispatchReceivedTokens(ConnectionRecord& record);
    void ReportDisconnection(const ConnectionRecord& record);
    void Retire(ConnectionRecord& record);
    void ReleaseInLocalMode(std::thread& thread);
    void JoinUnlessReleased(std::thread& thread);
    void ReapDeadRecords();
    void DisconnectAll();
    template <typename Body>
    bool StartRecordThread(ConnectionRecord& record, Body&& body);

    ConnectionRecord* FindRecord(uint32_t pid) const;
    ConnectionRecord* FindRecordToCapture(uint32_t pid) const;
    void TakeOverEarlierCaptures(ConnectionRecord& newest);
    template <typename Action>
    void ForEachAddressee(uint32_t pid, Action&& action);
    void SendRequest(uint32_t pid, uint32_t argument, uint32_t id, ZyvStream::Bytes payload = {});
    void SetBaseScopeMetrics(uint32_t pid, bool add);
    void RemoveBaseScopeMetricsWithoutTrace();
    void StartSnapshot(ConnectionRecord& record, uint32_t pid, bool verbose);
    void StartScopeTrace(ConnectionRecord& record, uint32_t pid, const ScopeTraceSetup& setup);
    void SendScopeTraceSetup(ConnectionRecord& record, uint32_t pid, const ScopeTraceSetup& setup);
    void SendToContexts(ConnectionRecord& record, uint32_t id, ZyvStream::Bytes payload);
    void StopForeignScopeTrace(ConnectionRecord& record);

    void HandleIdentification(ConnectionRecord& record, const Token& token);
    void Identify(ConnectionRecord& record, const ZyvStream::ProcessIdentification& identification);
    void HandleCapabilities(const ConnectionRecord& record, const Token& token);
    void HandleContextInfo(ConnectionRecord& record, const Token& token);
    void HandleLegacyContextActivity(ConnectionRecord& record, const Token& token);
    void HandleContextActivity(ConnectionRecord& record, const Token& token);
    void HandleCounterValue(const ConnectionRecord& record, const Token& token);
    void HandleFrameRate(const ConnectionRecord& record, const Token& token);
    void HandleScopeBuffer(ConnectionRecord& record, const Token& token);
    bool IsOwnScopeData(ConnectionRecord& record);
    void HandleScopeStopped(ConnectionRecord& record);
    void HandleInfoLog(const ConnectionRecord& record, const Token& token);
    void HandleSnapshotFile(ConnectionRecord& record, SnapshotPart part, const std::string& path);
    void FinishCapture(ConnectionRecord& record);

    bool IsConnectedApplication(uint32_t pid) const;
    void CaptureFileReader(ConnectionRecord& record, std::FILE* file, const std::string& path);
    void FinishReplay(ConnectionRecord& record, const std::string& path, const ReplayCallback& done);

    const Transport m_transport;
    WyxShimConnectionListener& m_listener;
    WyxShimMetricsListener& m_metricsListener;
    std::atomic<bool> m_running{true};

    // The manager's lock guards what follows, and the records' thread handles. It nests in the metric lock; a record's
    // send and capture locks nest in it.
    mutable std::recursive_mutex m_mutex;
    std::list<ConnectionRecord> m_records;
    std::map<uint32_t, ConnectionRecord*> m_recordsByPid;
    std::set<const ConnectionRecord*> m_deadRecords;  // their threads have ended; their data may still be wanted
    std::set<uint32_t> m_capabilities;
    // The processes in which this host has started a scope trace and not stopped it, whichever connection it came by.
    std::map<uint32_t, ScopeTraceSetup> m_tracedPids;
    std::string m_renderer;
    std::thread m_connectionThread;
};

template <typename Body>
bool ShimConnection::StartRecordThread(ConnectionRecord& record, Body&& body)
{
    // The thread needs this lock to retire, so it cannot be reaped before it is stored.
    const std::lock_guard lock(m_mutex);
    record.thread = StartThread(std::forward<Body>(body));
    return record.thread.joinable();
}

}  // namespace ZyvProfiler
