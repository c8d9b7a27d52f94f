/*
 * Builds a surface's drawcall results by counting positions. MakeResults creates empty results
 * from the first bin, split into sequences for async dispatches, separate clears and draws.
 * MatchBin then walks each bin, the first included, and gives the n-th call of a kind to the n-th
 * result of its sequence. Metrics are computed last, from the finished sums.
 */
#include "host/scope/MatchByPosition.h"

#include "host/scope/DrawcallResults.h"
#include "host/scope/GpuScopeNames.h"
#include "host/scope/TraceLog.h"

#include <utility>

namespace KVR
{
namespace
{

bool IsClear(const TraceDrawcall& drawcall)
{
    return drawcall.drawtype == WyxGpuScopeDrawtypeClear || drawcall.drawtype == WyxGpuScopeDrawtypeRBClear ||
           drawcall.drawtype == WyxGpuScopeDrawtypeClearOnResolve;
}

bool IsAsyncDispatch(const TraceStage& stage, const TraceDrawcall& drawcall)
{
    // Both conditions count: a dispatch inside a rendering stage is matched among the draws, and
    // another kind of call in an async compute stage is not matched at all.
    return stage.stageType == WyxGpuScopeStageAsyncCompute && drawcall.drawtype == WyxGpuScopeDrawtypeDispatch;
}

bool IsRendering(const TraceStage& stage)
{
    return stage.stageType == WyxGpuScopeStageVizPass || stage.stageType == WyxGpuScopeStageRender;
}

// Results that each bin goes through from the start.
struct ResultSequence
{
    IdList ids;
    // Index of the result that the current bin's next call of this kind belongs to. It runs from 0
    // to ids.size(), where the sequence is used up.
    size_t next = 0;
};

// Serves one surface: MakeResults runs once, then MatchBin for each bin. The sequences keep their
// ids between bins, and only the positions start over.
class PositionMatcher
{
public:
    explicit PositionMatcher(ChunkRecords& records) : m_records(records) {}

    void MakeResults(const TraceSurface& surface);
    void MatchBin(const TraceBin& bin);

private:
    template <typename Visit>
    void ForEachDrawcall(const TraceBin& bin, Visit visit)
    {
        // Goes through the stages and not through the bin's own drawcall list, because the
        // visitors decide by stage type.
        for (const uint64_t stageId : bin.stageIds)
        {
            const TraceStage& stage = m_records.Stage(stageId);
            for (const uint64_t id : stage.drawcallIds)
                visit(stage, m_records.Drawcall(id));
        }
    }

    bool VisibilityPassHasClears(const TraceBin& bin);
    void MakeLeadingClears(const TraceBin& bin);
    void MakeResult(ResultSequence& sequence, const TraceDrawcall& drawcall);
    void MatchNext(ResultSequence& sequence, const TraceDrawcall& drawcall);

    ChunkRecords& m_records;
    ResultSequence m_dispatches;
    ResultSequence m_clears;
    ResultSequence m_draws;
    bool m_clearsAreSeparate = false;  // otherwise they count among the draws
};

void PositionMatcher::MakeResults(const TraceSurface& surface)
{
    // No results are made for these modes. The sequences stay empty, and MatchNext then returns at
    // once for each call.
    if (surface.renderMode >= WyxRenderModeDefault)
        return;
    // Needs at least one bin, as front() of an empty list is undefined.
    const TraceBin& firstBin = m_records.Bin(surface.binIds.front());
    ForEachDrawcall(firstBin, [this](const TraceStage& stage, const TraceDrawcall& drawcall) {
        if (IsAsyncDispatch(stage, drawcall))
            MakeResult(m_dispatches, drawcall);
    });

    // A visibility pass may leave the clears out. They then show only at the start of the first real bin.
    m_clearsAreSeparate = surface.renderMode == WyxRenderModeHwVizBinning && !VisibilityPassHasClears(firstBin);
    // Say bin 0 is a visibility pass with draws A and B, and bin 1 holds clear C, then A and B.
    // The clears become {C} and the draws {A, B}, so A meets A's result in both bins. In a single
    // sequence, C would take A's place in bin 1 and shift each later call by one.
    if (m_clearsAreSeparate && surface.binIds.size() > 1)
        MakeLeadingClears(m_records.Bin(surface.binIds[1]));

    // If the visibility pass has clears, they get their results here, in their place among the
    // draws.
    ForEachDrawcall(firstBin, [this](const TraceStage& stage, const TraceDrawcall& drawcall) {
        if (IsRendering(stage))
            MakeResult(m_draws, drawcall);
    });
}

bool PositionMatcher::VisibilityPassHasClears(const TraceBin& bin)
{
    bool found = false;
    ForEachDrawcall(bin, [&found](const TraceStage& stage, const TraceDrawcall& drawcall) {
        found = found || (stage.stageType == WyxGpuScopeStageVizPass && IsClear(drawcall));
    });
    return found;
}

void PositionMatcher::MakeLeadingClears(const TraceBin& bin)
{
    for (const uint64_t id : bin.drawcallIds)
    {
        const TraceDrawcall& drawcall = m_records.Drawcall(id);
        // Only the unbroken run at the start counts. With clear, clear, draw, clear, two results
        // are made, and MatchNext later drops the last clear as surplus.
        if (!IsClear(drawcall))
            break;
        MakeResult(m_clears, drawcall);
    }
}

void PositionMatcher::MakeResult(ResultSequence& sequence, const TraceDrawcall& drawcall)
{
    TraceDrawcallResult result = EmptyResultFor(drawcall);
    // These values come from the empty sums. MatchDrawcallsByPosition computes them again for the
    // surface's results once the bins have been added.
    m_records.ComputeMetrics(result.counterSums, result.metricValues);
    sequence.ids.push_back(m_records.AddResult(std::move(result)));
}

void PositionMatcher::MatchBin(const TraceBin& bin)
{
    // Each bin repeats the calls from the beginning. Without this, the second bin would find the
    // sequences used up and add nothing.
    m_dispatches.next = m_clears.next = m_draws.next = 0;
    ForEachDrawcall(bin, [this](const TraceStage& stage, const TraceDrawcall& drawcall) {
        if (IsAsyncDispatch(stage, drawcall))
            MatchNext(m_dispatches, drawcall);
        else if (IsRendering(stage))
            MatchNext(m_clearsAreSeparate && IsClear(drawcall) ? m_clears : m_draws, drawcall);
    });
}

void PositionMatcher::MatchNext(ResultSequence& sequence, const TraceDrawcall& drawcall)
{
    // A bin may hold more calls than there are results; the surplus is left out.
    if (sequence.next == sequence.ids.size())
        return;
    // The position moves on even if Gather then refuses the call, so a mismatch costs one place
    // and the calls after it stay aligned.
    TraceDrawcallResult& result = m_records.Result(sequence.ids[sequence.next++]);
    if (Gather(result, drawcall))
        return;
    CoreUtils::LogDebug(kTraceLogTag, "Drawtype mismatch: Drawcall %zu(%s) != BinDrawcall %zu(%s)",
                        static_cast<size_t>(result.id), WyxGpuScopeDrawtypeName(result.drawtype).c_str(),
                        static_cast<size_t>(drawcall.id), WyxGpuScopeDrawtypeName(drawcall.drawtype).c_str());
}

}  // namespace

void MatchDrawcallsByPosition(ChunkRecords& records, TraceSurface& surface)
{
    if (!PrepareForMatching(surface))
        return;
    PositionMatcher matcher(records);
    matcher.MakeResults(surface);
    for (const uint64_t id : surface.binIds)
        matcher.MatchBin(records.Bin(id));
    // Done after the last bin, because a metric such as a ratio cannot be added up bin by bin; it
    // has to come from the full sums.
    for (const uint64_t id : surface.drawcallResultIds)
    {
        TraceDrawcallResult& result = records.Result(id);
        records.ComputeMetrics(result.counterSums, result.metricValues);
    }
}

}  // namespace KVR
