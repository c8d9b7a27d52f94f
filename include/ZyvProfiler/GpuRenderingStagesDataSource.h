// The Perfetto data source "gpu.renderstages". To include this, link ZyvProfiler::DataSource, which adds the
// <perfetto.h> that the library was built with.
#pragma once

#include <ZyvProfiler/Export.h>
#include <ZyvProfiler/GpuRenderingStagesTracePacket.h>
#include <ZyvProfiler/ZyvProfilerInterface.h>
#include <perfetto.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// Publishes the rendering stages of this process to the system's tracing service.
//
// The tracing library creates one instance for each tracing session. All of them share one trace of the profiler:
// the poll thread turns its results into work items, and the trace thread writes those into every instance. A
// session's stop is held back until the results that were still in flight have been written.
class ZYV_EXPORT GpuRenderingStagesDataSource
    : public perfetto::DataSource<GpuRenderingStagesDataSource, perfetto::DefaultDataSourceTraits>
{
public:
    // ---- Start-up: one thread calls the first three in this order. None does anything once it has succeeded. ----

    // Sets up the log and the tracing library. Does not wait for the service.
    static void InitializePerfetto();
    // Creates the profiler, which starts looking for the shim of this process.
    static bool ZyvProfilerInitialize();
    // Starts the two threads, which run until the process ends, and offers the data source to the service. When a
    // thread cannot be created that is logged, and nothing is offered.
    static void RegisterAsPerfettoDataSource();

    // Gives the host's log this data source's name, and drops its debug messages.
    static void ConfigureLogger();

    // ---- The profiler, for any thread, one call at a time. kStatusWrongState before ZyvProfilerInitialize. ----

    static ZyvProfiler::Status ZyvProfilerSelectProcess(int pid, unsigned int timeoutMs);
    static ZyvProfiler::Status ZyvProfilerDeselectProcess(int pid);
    // What the shim calls at each context creation. It waits for no stop: while the profiler is busy for more than a
    // few milliseconds it gives kStatusTimedOut, and the poll thread starts the trace once it is done.
    static ZyvProfiler::Status ZyvProfilerStartRenderingStagesTrace();
    // Both empty `data` first.
    static ZyvProfiler::Status ZyvProfilerPollRenderingStagesTrace(ZyvProfiler::RenderingStagesData& data);
    static ZyvProfiler::Status ZyvProfilerStopRenderingStagesTrace(ZyvProfiler::RenderingStagesData& data);

    // These answer at any time, with texts that live as long as the library.
    static const char* ZyvProfilerGetRenderingStagesSurfaceStageTypeName(zyvpSurfaceStageType type);
    static const char* ZyvProfilerGetRenderingStagesSurfaceRenderModeName(zyvpSurfaceRenderMode mode);

    // ---- On the tracing library's thread ----

    ~GpuRenderingStagesDataSource() override;
    void OnSetup(const SetupArgs& args) override;
    void OnStart(const StartArgs& args) override;
    void OnStop(const StopArgs& args) override;

    // ---- The poll thread ----

    [[noreturn]] static void Poll();
    // Queues a work item for each surface, stage and queue submission, leaving out those with impossible times.
    static void ProcessPollResults(ZyvProfiler::RenderingStagesData& data);
    // Empties `data`, and deletes the submission records and blocks that it points to.
    static void FreePollResults(ZyvProfiler::RenderingStagesData& data);

    // ---- The trace thread ----

    [[noreturn]] static void Run();
    // Writes the item, after the names of the stages if this session lacks them, unless it started before this
    // session's set-up. Needs the instance's lock.
    void OnTrace(TraceContext& ctx, GpuRenderingStagesTracePacket& item);
    static void TracePacket(TraceContext& ctx, GpuRenderingStagesTracePacket& item);

    // ---- Shared state. What has a destructor is held by reference and never destroyed, because the threads
    // go on using it while the process exits. ----

    static std::deque<GpuRenderingStagesTracePacket>& sWorkQueue;
    static std::mutex& sWorkMutex;  // guards sWorkQueue and sWorkAvailable; innermost
    static std::condition_variable& sWorkCondVar;
    static bool sWorkAvailable;

    // Sessions that have started and whose stop is not complete. While there is none, the shim sends no GPU data.
    static std::atomic<int32_t> sOutstandingStopClosures;
    // Sessions that have started and have not been told to stop.
    static std::atomic<uint32_t> sActiveTraceSessions;
    // When the first of a group of overlapping sessions started, and the time from then to the latest stop.
    static std::atomic<std::chrono::system_clock::time_point> s_traceStartTimestamp;
    static std::atomic<uint64_t> sLastTraceTimeMilliseconds;
    // The latest session's set-up, on the results' clock (time of day) and on the trace's (CLOCK_BOOTTIME). They
    // relate the two clocks. Each session leaves out only what started before its own set-up.
    static std::atomic<uint64_t> sStartOfTraceTODMicroseconds;
    static std::atomic<uint64_t> sStartOfTraceMonotonicNanoseconds;

    // Written during start-up only.
    static std::thread& sTraceThread;
    static std::thread& sPollThread;
    static std::string& sDataSourceName;
    static bool sDataSourceRegistered;
    static bool sPerfettoInitialized;
    static bool sZyvProfilerAPIInitialized;
    static ZyvProfilerInterface* s_pProfilerAPI;

private:
    bool LeavesOut(const GpuRenderingStagesTracePacket& item);
    // Completes the session's stop if it is pending and numbered up to the given one.
    static void CompletePendingStop(TraceContext& ctx, uint64_t lastStopNumber);

    std::atomic<bool> m_specificationsPending = false;
    uint64_t m_startOfTraceTODMicroseconds = 0;
    uint64_t m_startOfTraceMonotonicNanoseconds = 0;
    std::function<void()> m_stopClosure;
    std::atomic<bool> m_stopPending = false;  // m_stopClosure waits to be run
    uint64_t m_stopNumber = 0;                // in the order of all stops; set before m_stopPending
    bool m_started = false;                   // counted in the two numbers of sessions
    bool m_setUp = false;                     // m_startOfTraceTODMicroseconds is one of the sessions' set-ups
    bool m_followingSurface = false;          // the latest item was a surface or one of its stages; trace thread
    bool m_surfaceLeftOut = false;            // and that surface started before the set-up; trace thread
};

PERFETTO_DECLARE_DATA_SOURCE_STATIC_MEMBERS(GpuRenderingStagesDataSource);
