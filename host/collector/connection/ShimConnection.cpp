// Finding shims, reading their connections and cleaning up after them.
#include "host/collector/connection/ShimConnection.h"

#include "host/collector/LogTags.h"
#include "host/scope/Logger.h"
#include "host/scope/ThreadName.h"
#include "protocol/Tokens.h"

#include <algorithm>
#include <chrono>

using namespace CoreUtils;
using namespace std::chrono_literals;

namespace ZyvProfiler
{
namespace
{

constexpr auto kLocalRetryInterval = 5ms;
constexpr auto kTcpRetryInterval = 100ms;
constexpr auto kIdentificationTimeout = 1s;
constexpr auto kIdentificationCheckInterval = 10ms;

class NullListener final : public WyxShimConnectionListener, public WyxShimMetricsListener
{
public:
    // Never destroyed: a connection's thread may report while the process exits.
    static NullListener& Instance()
    {
        static auto* const instance = new NullListener;
        return *instance;
    }

    void OnApplicationConnected(unsigned int, const std::string&, const std::string&) override {}
    void OnApplicationDisconnected(unsigned int) override {}
    void OnActivityReport(unsigned int, uint64_t, const KVR::WyxClientActivityCounts&, unsigned int) override {}
    void OnGpuScopeAPICaptureFinished(unsigned int) override {}
    void OnGpuScopeAPIBufferReceived(unsigned int) override {}
};

template <typename Listener>
Listener& OrNullListener(Listener* listener)
{
    return listener != nullptr ? *listener : NullListener::Instance();
}

void LogDisconnecting(const ConnectionRecord& record)
{
    LogInfo(kConnectionTag, "[pid:%u] Disconnecting process '%s'...", record.pid.load(), record.name.c_str());
}

void LogBrokenStream(const ConnectionRecord& record, FrameResult result)
{
    if (result == FrameResult::StreamEnded)
        return;
    LogError(kConnectionTag, "[pid:%u] %s. Terminating the process connection.", record.pid.load(),
             result == FrameResult::BadMagic ? "Invalid buffer received" : "Error getting ZYVSTREAMBuffer data");
}

bool IsDisconnected(const ConnectionRecord& record)
{
    return record.wyxConnectionState == WyxConnectionState::Disconnected;
}

}  // namespace

ShimConnection::ShimConnection(WyxShimConnectionListener* connectionListener, WyxShimMetricsListener* metricsListener,
                               bool localMode)
    : ShimConnection(connectionListener, metricsListener, localMode ? Transport::Local : Transport::Tcp)
{
}

ShimConnection::ShimConnection(WyxShimConnectionListener* connectionListener, WyxShimMetricsListener* metricsListener,
                               Transport transport)
    : m_transport(transport),
      m_listener(OrNullListener(connectionListener)),
      m_metricsListener(OrNullListener(metricsListener))
{
    if (transport == Transport::None)
        return;
    LogInfo(kConnectionTag, "Starting the process connection thread...");
    const std::lock_guard lock(m_mutex);
    m_connectionThread = StartThread([this] { ConnectionThread(); });
    if (!m_connectionThread.joinable())
        m_running = false;
}

ShimConnection::~ShimConnection()
{
    m_running = false;
    JoinUnlessReleased(m_connectionThread);
    DisconnectAll();
}

bool ShimConnection::HasCapability(uint32_t id) const
{
    const std::lock_guard lock(m_mutex);
    return m_capabilities.contains(id);
}

std::string ShimConnection::Renderer() const
{
    const std::lock_guard lock(m_mutex);
    return m_renderer;
}

ShimConnection::Holdings ShimConnection::Held() const
{
    const std::lock_guard lock(m_mutex);
    const auto started = [](const ConnectionRecord& record) { return record.thread.joinable(); };
    return {m_records.size(), m_recordsByPid.size(), static_cast<size_t>(std::ranges::count_if(m_records, started))};
}

ConnectionRecord& ShimConnection::CreateConnectionRecord(int socket)
{
    const std::lock_guard lock(m_mutex);
    return m_records.emplace_back(socket);
}

void ShimConnection::DisconnectProcess(ConnectionRecord& record)
{
    LogDisconnecting(record);
    {
        const std::lock_guard lock(record.sendMutex);
        if (const int socket = record.socket.exchange(kNoSocket); socket != kNoSocket)
            CloseSocket(socket);
    }
    record.SetState(WyxConnectionState::Disconnected);
}

void ShimConnection::ConnectionThread()
{
    SetThreadName(nullptr, "Kprf/GLAppConn");
    const bool local = m_transport == Transport::Local;
    while (m_running)
    {
        ReapDeadRecords();
        ConnectionRecord* const record = ConnectToProcess();
        if (record == nullptr)
        {
            std::this_thread::sleep_for(local ? kLocalRetryInterval : kTcpRetryInterval);
            continue;
        }
        StartRecordThread(*record, [this, record] { CommunicationThread(*record); });
        if (!AwaitIdentification(*record))
            Abandon(*record);
        else if (local)
            break;
    }
    ReleaseInLocalMode(m_connectionThread);
}

ConnectionRecord* ShimConnection::ConnectToProcess()
{
    const int socket = m_transport == Transport::Local ? ConnectToOwnShim() : ConnectToTcpShim();
    if (socket == kNoSocket)
        return nullptr;
    ConnectionRecord& record = CreateConnectionRecord(socket);
    LogInfo(kConnectionTag, "Initiated a connection to a new process.");
    return &record;
}

bool ShimConnection::AwaitIdentification(const ConnectionRecord& record) const
{
    const auto deadline = std::chrono::steady_clock::now() + kIdentificationTimeout;
    while (m_running && !record.identified && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(kIdentificationCheckInterval);
    return record.identified;
}

void ShimConnection::Abandon(ConnectionRecord& record)
{
    LogWarning(kConnectionTag, "The process failed to respond to our connection request. Terminating the connection.");
    record.stop = true;
    JoinUnlessReleased(record.thread);

    // The identification may have come in after all, while the thread was being stopped.
    const bool reported = IsDisconnected(record);
    DisconnectProcess(record);
    if (!reported)
        ReportDisconnection(record);
    Retire(record);
}

void ShimConnection::CommunicationThread(ConnectionRecord& record)
{
    SetThreadName(nullptr, "Kprf/GLAppComm");
    if (SendToken(record, 0, ZyvStream::kTokenIdentify))
    {
        ReceiveTokens(record,
                      [&record](std::span<uint8_t> bytes) { return ReceiveAll(record.socket, bytes, record.stop); });
    }
    else
    {
        LogError(kConnectionTag, "Error requesting process identification.");
        DisconnectProcess(record);
    }
    if (!record.stop)
        Retire(record);
}

void ShimConnection::ReceiveTokens(ConnectionRecord& record, const ByteSource& source)
{
    FrameResult result = FrameResult::Read;
    while (result == FrameResult::Read && !record.stop)
    {
        result = ReadFrame(record.receiveBuffer, source);
        if (result == FrameResult::Read && !DispatchReceivedTokens(record))
            result = FrameResult::BadData;
    }
    if (record.stop)
        return;

    LogBrokenStream(record, result);
    DisconnectProcess(record);
    ReportDisconnection(record);
}

// For every pid under which the record is still listed, and only those: the process may have connected again, and a
// peer may have claimed several. Under the lock, so that a connection that claims one meanwhile keeps it.
void ShimConnection::ReportDisconnection(const ConnectionRecord& record)
{
    const std::lock_guard lock(m_mutex);
    for (const auto& [pid, listed] : m_recordsByPid)
    {
        if (listed == &record)
            m_listener.OnApplicationDisconnected(pid);
    }
}

// False when what is left over can never become a whole token.
bool ShimConnection::DispatchReceivedTokens(ConnectionRecord& record)
{
    ByteBuffer& received = record.receiveBuffer;
    while (!record.stop)
    {
        const std::optional<Token> token = FirstToken(received.Unread());
        if (!token)
            break;
        DispatchToken(record, token->whole);
        received.Consume(static_cast<uint32_t>(token->whole.size()));
    }
    return !StartsWithOversizedToken(received.Unread());
}

// Must be the last thing that a record's thread does: the reaper joins it with the lock held.
void ShimConnection::Retire(ConnectionRecord& record)
{
    const std::lock_guard lock(m_mutex);
    m_deadRecords.insert(&record);
    ReleaseInLocalMode(record.thread);
}

// In local mode nothing reaps once the shim has been found, and the manager usually lasts as long as the process.
// So a thread that has finished with the manager lets go of itself, or it would be left unjoined for good.
void ShimConnection::ReleaseInLocalMode(std::thread& thread)
{
    const std::lock_guard lock(m_mutex);
    if (m_transport == Transport::Local && thread.joinable())
        thread.detach();
}

void ShimConnection::JoinUnlessReleased(std::thread& thread)
{
    std::unique_lock lock(m_mutex);
    std::thread taken = std::move(thread);
    lock.unlock();
    JoinIfStarted(taken);
}

void ShimConnection::ReapDeadRecords()
{
    const std::lock_guard lock(m_mutex);
    for (auto record = m_records.begin(); record != m_records.end();)
    {
        if (!m_deadRecords.contains(&*record) || !record->capture.IsEmpty())
        {
            ++record;
            continue;
        }
        JoinIfStarted(record->thread);
        // By record, not by pid: the pid may have connected again, and a peer may have claimed several.
        std::erase_if(m_recordsByPid, [&record](const auto& entry) { return entry.second == &*record; });
        m_deadRecords.erase(&*record);
        record = m_records.erase(record);
    }
}

// Runs after the connection thread has ended, so the list cannot change and the threads are joined without the lock.
void ShimConnection::DisconnectAll()
{
    for (ConnectionRecord& record : m_records)
        record.stop = true;
    for (ConnectionRecord& record : m_records)
    {
        JoinUnlessReleased(record.thread);
        if (IsDisconnected(record))
            LogDisconnecting(record);
        else
            DisconnectProcess(record);
    }

    // Only now: until the last thread has ended, it may send to every process.
    m_recordsByPid.clear();
    m_deadRecords.clear();
    m_records.clear();
    m_capabilities.clear();
}

}  // namespace ZyvProfiler
