#pragma once

#include <ZyvProfiler/Export.h>
#include <ZyvProfiler/ProcessInfo.h>
#include <ZyvProfiler/ReplayCallback.h>
#include <ZyvProfiler/ShimListeners.h>
#include <ZyvProfiler/Status.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace KVR
{
struct TraceData;
}

namespace ZyvProfiler
{

class CaptureProgress;
class MetricAPI;
class ShimConnection;
struct MetricRecord;

// Keeps track of the connected processes, and of which are selected and have delivered data; begins and ends their
// captures and processes what they captured. Host programs use it through ZyvProfilerGL.
//
// Any thread may call any operation, but only one at a time LoadSavedScopeTrace. Nothing throws.
class ZYV_EXPORT WyxShimConnectionTracker : public WyxShimConnectionListener, public WyxShimMetricsListener
{
public:
    // What the latest activity report says about the caller's own frame delimiters.
    enum class UserDelimiterSupport : uint32_t
    {
        Supported = 0,
        Unsupported = 1,
        Unknown = 2,  // no report yet
    };

    // Starts looking for applications at once. The arguments are those of ZyvProfilerGL and its Initialize.
    WyxShimConnectionTracker(const std::string& gpuName, bool localMode, bool metricsDisabled);
    // Closes every connection and joins every thread.
    ~WyxShimConnectionTracker() override;
    WyxShimConnectionTracker(const WyxShimConnectionTracker&) = delete;
    WyxShimConnectionTracker& operator=(const WyxShimConnectionTracker&) = delete;

    // False when the thread that looks for applications could not be started.
    bool IsRunning() const;

    // ---- Processes ----

    // `out` is set only when the process is found. Of several with one name, any one is given.
    bool IsProcessConnected(int pid, std::shared_ptr<ProcessInfo>& out) const;
    bool IsProcessConnected(const std::string& name, std::shared_ptr<ProcessInfo>& out) const;
    // Append to `out`. Always 0.
    int GetAvailableProcesses(std::vector<int>& out);
    int GetSelectedProcesses(std::vector<int>& out);
    // False for an unknown pid. kAllProcesses also covers the processes that connect later.
    bool SetProcessSelected(int pid, bool selected);
    // The same for one process, but kStatusWrongState when nothing changes and kStatusFailed for an unknown pid.
    Status ChangeProcessSelection(int pid, bool selected);
    bool AreAllProcessesSelected() const { return m_selectAll; }

    // ---- Captures ----

    // The frame delimiters of the captures that begin from now on. With 0 the shim chooses.
    void SetUserDelimiterMask(uint32_t mask) { m_userDelimiterMask = mask; }
    UserDelimiterSupport GetUserDelimiterSupport() const { return m_userDelimiterSupport; }
    // Called after each scope buffer, like OnGpuScopeAPIBufferReceived. A call that has begun may outlast its
    // replacement.
    void SetDataReceivedCallback(std::function<void()> callback);

    // Ask the shim to start or stop. `captureMode` is a ZyvStream::ScopeMode: kScopeModeRenderingStages (6) or
    // kScopeModeDrawcalls (7). Always true.
    bool BeginScopeTrace(unsigned int pid, unsigned int captureMode);
    bool EndScopeTrace(unsigned int pid);
    // Replays a capture file as a process named `path` with the renderer `name`. That process takes the place of
    // the previous replay's. False when the file cannot be opened, has no header or is of a connected process.
    bool LoadSavedScopeTrace(const std::string& path, const std::string& name, ReplayCallback done);

    // Adds to `out` what the process has sent since the last call. False when that cannot be processed.
    bool CopyCaptureBufferAndProcessTraceResults(unsigned int pid, KVR::TraceData& out);
    // The same, after waiting up to `timeoutMs` for the process to confirm the end of its capture or to exit.
    // False at once for a process that has never delivered anything.
    bool GetFinalScopeTraceResults(unsigned int pid, KVR::TraceData& out, uint64_t timeoutMs);

    // ---- Metrics ----

    // The records live as long as the tracker.
    const std::vector<MetricRecord*>& GetSupportedDrawcallMetrics();
    // False for an unknown id.
    bool EnableDrawcallMetric(unsigned int pid, unsigned int metricId, bool enable);

    // ---- What the connection manager reports ----

    void OnApplicationConnected(unsigned int pid, const std::string& name, const std::string& renderer) override;
    void OnApplicationDisconnected(unsigned int pid) override;
    void OnActivityReport(unsigned int pid, uint64_t context, const KVR::WyxClientActivityCounts& counts,
                          unsigned int delimiterWord) override;
    void OnGpuScopeAPICaptureFinished(unsigned int pid) override;
    void OnGpuScopeAPIBufferReceived(unsigned int pid) override;

private:
    ZYV_HIDDEN void ForgetReplay();

    std::atomic<UserDelimiterSupport> m_userDelimiterSupport{UserDelimiterSupport::Unknown};
    std::atomic<uint32_t> m_userDelimiterMask{0};
    std::atomic<bool> m_selectAll{false};

    mutable std::mutex m_processMutex;  // guards the map and its records' selected flags; only logging nests in it
    std::unordered_map<int, std::shared_ptr<ProcessInfo>> m_processes;

    std::mutex m_callbackMutex;  // guards the callback; nothing nests in it
    std::function<void()> m_dataReceivedCallback;

    std::optional<int> m_replayPid;
    const std::unique_ptr<CaptureProgress> m_progress;
    const std::unique_ptr<MetricAPI> m_metrics;
    std::unique_ptr<ShimConnection> m_connection;  // its threads use all of the above
};

}  // namespace ZyvProfiler
