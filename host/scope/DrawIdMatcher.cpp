#include "host/scope/DrawIdMatcher.h"

#include "host/scope/DrawcallResults.h"
#include "host/scope/GpuScopeNames.h"
#include "host/scope/TraceLog.h"

#include <utility>

namespace KVR
{
namespace
{

// A frame whose first draw id is higher was under way before the ids restarted.
constexpr uint32_t kHighestFirstDrawId = 100;

}  // namespace

void DrawIdMatcher::OnFrameBoundary()
{
    if (m_state == State::AwaitsFrameBoundary)
        m_state = State::AwaitsFirstDrawcall;
    ForgetKeptResults();
}

void DrawIdMatcher::OnDrawcallRecorded(uint32_t drawId)
{
    if (m_state == State::AwaitsFirstDrawcall && drawId != kNoDrawId)
        m_state = drawId <= kHighestFirstDrawId ? State::Matches : State::AwaitsFrameBoundary;
}

void DrawIdMatcher::Match(ChunkRecords& records, TraceSurface& surface)
{
    if (m_state != State::Matches)
    {
        records.CountDrawcallsAsWithoutResults();
        return;
    }
    if (!PrepareForMatching(surface))
        return;

    ResultsByDrawId fresh;
    for (const uint64_t binId : surface.binIds)
    {
        for (const uint64_t id : records.Bin(binId).drawcallIds)
            MatchDrawcall(records.Drawcall(id), fresh);
    }
    for (auto& [drawId, result] : fresh)
    {
        records.ComputeMetrics(result.counterSums, result.metricValues);
        if (m_keepsResults)
            m_kept.emplace(drawId, result);
        records.AddResult(std::move(result));
    }
}

void DrawIdMatcher::MatchDrawcall(const TraceDrawcall& drawcall, ResultsByDrawId& fresh)
{
    TraceDrawcallResult& result = ResultFor(drawcall, fresh);
    if (Gather(result, drawcall))
        return;
    CoreUtils::LogDebug(kTraceLogTag, "Drawtype mismatch: Drawcall (%s) != BinDrawcall %zu(%s)",
                        WyxGpuScopeDrawtypeName(result.drawtype).c_str(), static_cast<size_t>(drawcall.drawId),
                        WyxGpuScopeDrawtypeName(drawcall.drawtype).c_str());
}

TraceDrawcallResult& DrawIdMatcher::ResultFor(const TraceDrawcall& drawcall, ResultsByDrawId& fresh)
{
    if (const auto kept = m_kept.find(drawcall.drawId); kept != m_kept.end())
        return kept->second;
    const auto [entry, isNew] = fresh.try_emplace(drawcall.drawId);
    if (isNew)
    {
        entry->second = EmptyResultFor(drawcall);
        entry->second.drawId = drawcall.drawId;
    }
    return entry->second;
}

}  // namespace KVR
