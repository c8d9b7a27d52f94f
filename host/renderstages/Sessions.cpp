// The life of a tracing session, from its set-up to the completion of its stop.
#include "host/renderstages/Sessions.h"

#include "host/renderstages/Common.h"
#include "host/renderstages/TraceClock.h"

#include <algorithm>
#include <cinttypes>
#include <deque>
#include <set>

using namespace CoreUtils;
using namespace RenderStages;
using namespace std::chrono;

std::atomic<int32_t> GpuRenderingStagesDataSource::sOutstandingStopClosures = 0;
std::atomic<uint32_t> GpuRenderingStagesDataSource::sActiveTraceSessions = 0;
std::atomic<system_clock::time_point> GpuRenderingStagesDataSource::s_traceStartTimestamp{system_clock::time_point()};
std::atomic<uint64_t> GpuRenderingStagesDataSource::sLastTraceTimeMilliseconds = 0;

namespace
{

constexpr milliseconds kIdleInterval{50};

// The stops in the order in which they came, and how many of them markers have been queued for.
class StopLedger
{
public:
    StopNumber Announce()
    {
        const std::lock_guard lock(m_mutex);
        m_unclaimed.push_back(steady_clock::now());
        return m_claimed + m_unclaimed.size();
    }

    StopNumber ClaimOlderThan(milliseconds age)
    {
        const steady_clock::time_point cutoff = steady_clock::now() - age;
        const std::lock_guard lock(m_mutex);
        const auto younger = std::find_if(m_unclaimed.begin(), m_unclaimed.end(),
                                          [cutoff](steady_clock::time_point stop) { return stop > cutoff; });
        if (younger == m_unclaimed.begin())
            return kNoStop;
        m_claimed += static_cast<StopNumber>(younger - m_unclaimed.begin());
        m_unclaimed.erase(m_unclaimed.begin(), younger);
        return m_claimed;
    }

    bool HasUnclaimed()
    {
        const std::lock_guard lock(m_mutex);
        return !m_unclaimed.empty();
    }

private:
    std::mutex m_mutex;  // innermost
    StopNumber m_claimed = 0;
    std::deque<steady_clock::time_point> m_unclaimed;
};

// The time of day at the set-up of each session that still exists. Each keeps its own, so that one that is set
// up takes nothing from those that are still running or stopping.
class SetUpTimes
{
public:
    void Add(uint64_t timeOfDayMicroseconds)
    {
        const std::lock_guard lock(m_mutex);
        m_times.insert(timeOfDayMicroseconds);
    }

    void Remove(uint64_t timeOfDayMicroseconds)
    {
        const std::lock_guard lock(m_mutex);
        if (const auto found = m_times.find(timeOfDayMicroseconds); found != m_times.end())
            m_times.erase(found);
    }

    // Without a session, the latest set-up: nothing is written then anyway.
    int64_t Earliest()
    {
        const std::lock_guard lock(m_mutex);
        return static_cast<int64_t>(m_times.empty() ? DataSource::sStartOfTraceTODMicroseconds.load()
                                                    : *m_times.begin());
    }

private:
    std::mutex m_mutex;  // innermost
    std::multiset<uint64_t> m_times;
};

StopLedger& gStops = *new StopLedger;
SetUpTimes& gSetUps = *new SetUpTimes;

uint64_t MillisecondsSince(system_clock::time_point start)
{
    return static_cast<uint64_t>(duration_cast<milliseconds>(system_clock::now() - start).count());
}

}  // namespace

void RenderStages::IdleWhileNoSessionIsOutstanding()
{
    while (DataSource::sOutstandingStopClosures < 1)
        std::this_thread::sleep_for(kIdleInterval);
}

StopNumber RenderStages::ClaimStopsOlderThan(milliseconds age)
{
    return gStops.ClaimOlderThan(age);
}

bool RenderStages::StopsAreUnclaimed()
{
    return gStops.HasUnclaimed();
}

int64_t RenderStages::StartOfEarliestSession()
{
    return gSetUps.Earliest();
}

GpuRenderingStagesDataSource::~GpuRenderingStagesDataSource()
{
    if (m_setUp)
        gSetUps.Remove(m_startOfTraceTODMicroseconds);
}

void GpuRenderingStagesDataSource::OnSetup(const SetupArgs& args)
{
    LogInfo(kLogTag, "OnSetup called, name: %s, trace_duration_ms: %d, tracing_session_id: %" PRIu64 ", session: %p",
            args.config->name().c_str(), static_cast<int>(args.config->trace_duration_ms()),
            args.config->tracing_session_id(), static_cast<void*>(this));
    if (const std::optional<ClockReading> now = ReadClocks())
    {
        m_startOfTraceTODMicroseconds = now->timeOfDayMicroseconds;
        m_startOfTraceMonotonicNanoseconds = now->bootNanoseconds;
        SetStartOfTrace(*now);
        sLastTraceTimeMilliseconds = 0;
    }
    else
    {
        m_startOfTraceTODMicroseconds = sStartOfTraceTODMicroseconds;
    }
    if (!std::exchange(m_setUp, true))
        gSetUps.Add(m_startOfTraceTODMicroseconds);
    m_specificationsPending = true;
}

void GpuRenderingStagesDataSource::OnStart(const StartArgs&)
{
    LogInfo(kLogTag, "OnStart called, session: %p", static_cast<void*>(this));
    m_specificationsPending = true;
    if (sActiveTraceSessions == 0)
    {
        LogInfo(kLogTag, "OnStart began an active trace session, session: %p", static_cast<void*>(this));
        s_traceStartTimestamp = system_clock::now();
    }
    m_started = true;
    ++sActiveTraceSessions;
    ++sOutstandingStopClosures;
}

void GpuRenderingStagesDataSource::OnStop(const StopArgs& args)
{
    LogInfo(kLogTag, "OnStop called, session: %p", static_cast<void*>(this));
    m_stopClosure = args.HandleStopAsynchronously();

    // The trace thread cannot reach a session that never started, and the counts are those of other sessions.
    if (!std::exchange(m_started, false))
    {
        m_stopClosure();
        return;
    }

    const uint64_t traceTime = MillisecondsSince(s_traceStartTimestamp);
    sLastTraceTimeMilliseconds = traceTime;
    m_stopNumber = gStops.Announce();
    m_stopPending = true;
    --sActiveTraceSessions;
    LogInfo(kLogTag, "Total trace time (start to stop): %" PRIu64 " ms", traceTime);
}

void GpuRenderingStagesDataSource::CompletePendingStop(TraceContext& ctx, uint64_t lastStopNumber)
{
    LogInfo(kLogTag, "Attempting to lock data source");
    auto session = ctx.GetDataSourceLocked();
    if (session && session->m_stopPending && session->m_stopNumber <= lastStopNumber)
    {
        session->m_stopClosure();
        session->m_stopPending = false;
        if (sOutstandingStopClosures >= 1)
            --sOutstandingStopClosures;
        LogInfo(kLogTag, "After closure");
    }
    // The closure takes effect only once the lock is released, so this still reaches the trace.
    ctx.Flush();
}
