// The thread that collects the profiler's results while a session is active, and ends the trace after the last.
#include "host/renderstages/ProfilerAccess.h"
#include "host/renderstages/Sessions.h"
#include "host/renderstages/WorkQueue.h"

#include <ZyvProfiler/ProcessInfo.h>

using namespace CoreUtils;
using namespace RenderStages;
using namespace ZyvProfiler;
using std::chrono::milliseconds;

namespace
{

constexpr milliseconds kPollInterval{5};

// Results lag behind the rendering, so a shorter trace would often be empty.
constexpr uint64_t kShortestTraceMilliseconds = 250;

// A session that stops while others go on waits for them, in case they end together. The service gives up on a
// stop after five seconds, and ending the trace can take more than one of those.
constexpr milliseconds kLongestWaitForOtherSessions{2000};

void QueueAndFree(RenderingStagesData& data, StopNumber lastStop)
{
    if (!data.contexts.empty())
        QueueResults(data, lastStop);
    DataSource::FreePollResults(data);
}

void QueueLastPacket(StopNumber lastStop)
{
    WorkItem marker;
    marker.lastPacket = true;
    marker.lastStopNumber = lastStop;
    QueueWork(std::move(marker));
}

void PadShortTrace()
{
    const uint64_t traceTime = DataSource::sLastTraceTimeMilliseconds;
    if (traceTime < kShortestTraceMilliseconds)
        std::this_thread::sleep_for(milliseconds(kShortestTraceMilliseconds - traceTime));
}

// A session that has begun since the others stopped needs the trace: the stops then wait for their results as they
// would while any other session goes on, and nothing is stopped under it.
bool EndTraceUnlessASessionBegan()
{
    // A start between the stop and the deselection would be refused.
    const auto lock = LockProfiler();
    if (DataSource::sActiveTraceSessions != 0)
        return false;
    RenderingStagesData data;
    if (DataSource::ZyvProfilerStopRenderingStagesTrace(data) != kStatusWrongState)
        NoteTraceStoppedBetweenSessions();
    // Every session that has stopped so far has all its results here, since the trace has ended. One that began
    // during the stop is left out of them: its frames come from the trace that starts again for it, and these would
    // leave a gap before those.
    const StopNumber lastStop = ClaimStopsOlderThan(milliseconds::zero());
    QueueAndFree(data, lastStop);
    QueueLastPacket(lastStop);
    if (const Status status = DataSource::ZyvProfilerDeselectProcess(kAllProcesses); status != kStatusSuccess)
        LogError(kLogTag, "ZyvProfilerVkDeselectProcess returned %d", static_cast<int>(status));
    StartTraceDeferredByAContext();
    return true;
}

void EndStoppedSessions()
{
    LogInfo(kLogTag, "All active trace sessions are stopped");
    PadShortTrace();
    if (EndTraceUnlessASessionBegan())
        DataSource::sLastTraceTimeMilliseconds = 0;
}

// The results of a session that stopped this long ago have all been polled. One that has stopped since may be the
// last, and its results will come with the end of the trace.
void ServeActiveSessions()
{
    RestartTraceStoppedBetweenSessions();
    RenderingStagesData data;
    DataSource::ZyvProfilerPollRenderingStagesTrace(data);
    QueueAndFree(data, kNoStop);
    if (const StopNumber lastStop = ClaimStopsOlderThan(kLongestWaitForOtherSessions); lastStop != kNoStop)
        QueueLastPacket(lastStop);
}

}  // namespace

void GpuRenderingStagesDataSource::Poll()
{
    for (;;)
    {
        IdleWhileNoSessionIsOutstanding();
        if (sActiveTraceSessions != 0)
            ServeActiveSessions();
        else if (StopsAreUnclaimed())
            EndStoppedSessions();
        AnnounceWork();
        std::this_thread::sleep_for(kPollInterval);
    }
}
