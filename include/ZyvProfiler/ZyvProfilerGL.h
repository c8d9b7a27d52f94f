// The host's interface to the profiler. This is the only header that a host program needs.
#pragma once

#include <ZyvProfiler/Export.h>
#include <ZyvProfiler/ProcessInfo.h>
#include <ZyvProfiler/ReplayCallback.h>
#include <ZyvProfiler/Results.h>
#include <ZyvProfiler/Status.h>
#include <ZyvProfiler/ZyvProfilerAPI.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace KVR
{
struct TraceData;
}

namespace ZyvProfiler
{

class DrawcallResults;
class ProcessingThread;
class RenderingStagesResults;
class WyxShimConnectionTracker;
struct TraceTestFile;

// Connects to applications that run under the shim, and traces them:
//
//     ZyvProfilerGL profiler(false, false);
//     profiler.Initialize("");
//     profiler.SelectProcess(pid, 5000);
//     profiler.StartRenderingStagesTrace();
//     ... profiler.PollRenderingStagesTrace(results, mutex, false); ...
//     profiler.StopRenderingStagesTrace(results, mutex);
//
// Any thread may call any operation, but Initialize and Shutdown must not overlap another call, and a start or
// stop must not overlap another trace operation. Nothing throws. Before Initialize, whatever needs a connection
// gives kStatusWrongState.
//
// An operation with a `timeoutMs` waits that long for its process to connect, or for ever when it is 0. It gives
// kStatusTimedOut when the time is up, or within about 10 ms of `cancel` being set.
class ZYV_EXPORT ZyvProfilerGL
{
public:
    // How an ...Async operation announces its end: it sets the bool under the mutex and notifies all.
    using Completion = std::tuple<std::condition_variable, bool, std::mutex>;

    // `localMode` connects to the shim of this very process in place of those on the TCP port.
    // `metricsDisabled` leaves the list of drawcall metrics empty.
    ZyvProfilerGL(bool localMode, bool metricsDisabled);
    // Does what Shutdown does.
    ~ZyvProfilerGL();
    ZyvProfilerGL(const ZyvProfilerGL&) = delete;
    ZyvProfilerGL& operator=(const ZyvProfilerGL&) = delete;

    // Starts looking for applications. An empty `gpuName` is replaced by the GL renderer's name. False when the
    // EGL and GLES libraries cannot be loaded or no thread can be started. A second call keeps the connections.
    bool Initialize(const std::string& gpuName);
    // Stops a running trace, whose last results are dropped, and closes every connection. Initialize may follow.
    // Always true.
    bool Shutdown();

    // ---- Drawcall metrics. The records and their texts live until the next Initialize or Shutdown. ----

    // Rebuilds the list; Initialize does so too. Always true.
    bool PopulateDrawcallMetrics();
    // kStatusFailed for a null argument.
    Status GetAvailableDrawcallMetrics(const zyvpDrawcallMetricProperties** list, size_t* count);
    // kStatusFailed for a null argument or an id that is not in the list.
    Status GetDrawcallMetricProperties(unsigned int metricId, const zyvpDrawcallMetricProperties** properties);

    // ---- Processes ----

    // Waits for the process and gives its record, which `out` keeps alive after it has disconnected.
    Status CheckProcessConnected(int pid, unsigned int timeoutMs, std::shared_ptr<ProcessInfo>& out,
                                 std::atomic<bool>& cancel);
    // The same for any one process with exactly this name.
    Status CheckProcessConnected(const std::string& name, unsigned int timeoutMs, std::shared_ptr<ProcessInfo>& out,
                                 std::atomic<bool>& cancel);

    // Append the pids of the connected, or of the selected, processes. Always kStatusSuccess.
    Status GetAvailableProcesses(std::vector<int>& pids);
    Status GetSelectedProcesses(std::vector<int>& pids);

    // Chooses whether the next trace includes the process; kStatusWrongState when that is so already.
    // kAllProcesses does not wait and also covers processes that connect later. While it is selected, a change
    // of one process gives kStatusFailed.
    Status SetProcessSelected(int pid, bool selected, unsigned int timeoutMs, std::atomic<bool>& cancel);
    Status SelectProcess(int pid, unsigned int timeoutMs);
    // Does not wait. kStatusFailed when the process is unknown or was not selected.
    Status DeselectProcess(int pid);

    // Waits for a process with exactly this name. kStatusFailed for a null argument.
    Status GetProcessIDByName(const char* name, unsigned int timeoutMs, int* pid);
    Status GetProcessIDByName(const char* name, unsigned int timeoutMs, int* pid, std::atomic<bool>& cancel);

    // Waits for the process. The text lives until it disconnects; CheckProcessConnected gives one that lasts.
    // kStatusFailed for a negative pid or a null argument.
    Status GetProcessNameByID(int pid, unsigned int timeoutMs, const char** name);
    Status GetProcessNameByID(int pid, unsigned int timeoutMs, const char** name, std::atomic<bool>& cancel);

    // These block like their namesakes and then signal `done`. They are meant for a thread of the caller's.
    Status SelectProcessAsync(int pid, unsigned int timeoutMs, Completion& done, std::atomic<bool>& cancel);
    Status GetProcessIDByNameAsync(const char* name, unsigned int timeoutMs, int* pid, Completion& done,
                                   std::atomic<bool>& cancel);
    Status GetProcessNameByIDAsync(int pid, unsigned int timeoutMs, const char** name, Completion& done,
                                   std::atomic<bool>& cancel);

    // ---- Traces ----
    //
    // A start traces the selected processes. It gives kStatusWrongState when there is none or a trace is running;
    // a poll or stop gives it when no trace is.
    //
    // A poll adds what has arrived since the last one to `results`, merging it with what that holds already.
    // `final` makes it wait up to a second for each process to confirm the end of its capture; a stop ends the
    // capture and then polls in that way. What a process delivered before it exited is handed over like the rest.
    // One that never delivered anything makes the stop give kStatusNotFound and no results, unless kAllProcesses
    // is selected.

    // Traces each render pass with the times of its stages.
    Status StartRenderingStagesTrace();
    // `resultsMutex` is held while `results` is changed.
    Status PollRenderingStagesTrace(RenderingStagesData& results, std::mutex& resultsMutex, bool final);
    Status StopRenderingStagesTrace(RenderingStagesData& results, std::mutex& resultsMutex);

    // Traces each drawcall. kStatusFailed without any metric id; an unknown one is logged and passed over.
    Status StartDrawcallTrace(const unsigned int* metricIds, size_t count);
    // A frame that was incomplete at one poll comes again, from its first drawcall, at the next; it replaces the
    // incomplete one where `results` still holds that.
    // kStatusNotFound when the driver does not number its drawcalls.
    Status PollDrawcallTrace(DrawcallData& results, bool final);
    Status StopDrawcallTrace(DrawcallData& results);

    // Chooses the kinds of call that end a frame in the next trace, a bit for each (1 is eglSwapBuffers). With 0,
    // the default, the shim chooses. Always kStatusSuccess.
    Status SetFrameDelimiters(unsigned int mask);

    // Makes the next trace replay a capture file, as a process named `path`, in place of the selected processes.
    // Its start gives kStatusFailed when the file cannot be loaded, or was captured from a process that is still
    // connected. `done` may be empty. A replay takes 10 ms for each scope buffer and a stop waits only a second, so
    // stop a long one after `done` has been called.
    void SetTraceTestFile(const char* path, const char* renderer, ReplayCallback done);

    // Drop the results that no poll has collected yet.
    void FreeRenderingStagesData();
    void FreeDrawcallData();

    // ---- The steps of the operations above, which a host program has no need to call. ----

    // Start and end the capture, and the processing thread when there is one.
    Status StartScopeTrace();
    void StopScopeTrace();
    // Turns what the traced processes have sent into results for the next poll.
    Status RetrieveAndProcessTraceData(bool final);
    // Wakes the processing thread.
    void OnScopeDataReceived();
    // Add one process's processed capture to the results for the next poll.
    Status PrepareRenderingStagesResults(KVR::TraceData& data, int pid);
    Status PrepareDrawcallResults(KVR::TraceData& data, int pid);

private:
    enum class TraceKind : uint32_t
    {
        RenderingStages,
        Drawcalls,
    };

    ZYV_HIDDEN Status StartReplay();
    ZYV_HIDDEN Status StartSelectedProcesses();
    ZYV_HIDDEN void StartProcessingThread();
    ZYV_HIDDEN Status ProcessTraceDataOf(int pid, bool final);
    ZYV_HIDDEN Status ProcessForPoll(bool final);
    ZYV_HIDDEN void FinishTrace();

    const bool m_localMode;
    const bool m_metricsDisabled;
    std::unique_ptr<WyxShimConnectionTracker> m_tracker;  // null until Initialize

    std::vector<zyvpDrawcallMetricProperties> m_drawcallMetrics;
    std::unordered_map<unsigned int, size_t> m_drawcallMetricIndex;

    std::atomic<bool> m_traceActive{false};
    std::atomic<uint32_t> m_userFrameDelimiters{0};
    TraceKind m_traceKind = TraceKind::RenderingStages;
    bool m_replaying = false;
    std::vector<int> m_tracedPids;
    std::vector<unsigned int> m_enabledMetricIds;
    std::unique_ptr<TraceTestFile> m_testFile;

    // Held for a whole processing pass, so that batches become results in the order they arrived.
    // It comes before every other lock of the host.
    std::mutex m_passMutex;

    std::mutex m_resultsMutex;  // guards the next two; taken together with the caller's mutex
    const std::unique_ptr<RenderingStagesResults> m_renderingStages;
    const std::unique_ptr<DrawcallResults> m_drawcalls;

    const std::unique_ptr<ProcessingThread> m_processingThread;
};

}  // namespace ZyvProfiler
