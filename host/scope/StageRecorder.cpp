// Stage packets, and the closing of stages.
#include "host/scope/StageRecorder.h"

#include "host/scope/CounterMath.h"
#include "host/scope/TraceLog.h"

#include <utility>

namespace KVR
{

void StageRecorder::ResetForChunk()
{
    ClearStage();
    m_drawStart.reset();
    m_now = 0;
}

void StageRecorder::ResetAfterSurface()
{
    ClearStage();
    m_drawStart.reset();
    m_awaitsFooter = false;
}

void StageRecorder::OnStage(const WyxGpuScopeStagePacket& packet)
{
    // Comes before the event is looked at, since a stage opened by draw calls ends at whatever
    // follows. The result tells OnPreemptHeader where to find the interrupted stage, because
    // m_stage is empty by then.
    const bool interruptsDrawcalls = CloseDrawcallOpenedStage();
    switch (packet.event)
    {
    case WyxGpuScopeEventHeader:
        if (packet.stage == WyxGpuScopeStagePreempt)
            OnPreemptHeader(packet.values, interruptsDrawcalls);
        else
            ForgetPreemption();
        // Comes after OnPreemptHeader, which still needs the interrupted stage in m_stage; this
        // call overwrites it with the new one.
        OnHeader(packet);
        break;
    case WyxGpuScopeEventFooter: OnFooter(packet); break;
    default: CoreUtils::LogDebug(kTraceLogTag, "%s UNHANDLED EVENT", "ProcessWyxStage"); break;
    }
}

// An open stage of another type is replaced without being recorded.
void StageRecorder::OnHeader(const WyxGpuScopeStagePacket& packet)
{
    if (IsOpen(packet.stage))
    {
        // The stage keeps its first begin and counter values. The flag later lets a Render stage
        // take in the one that follows it, see StageToAccumulateInto.
        m_stage.repeatedHeader = true;
        return;
    }
    if (m_awaitsFooter)
        m_stage.repeatedHeader = false;
    m_stage.stageType = packet.stage;
    m_stage.begin = m_now;
    m_stage.drawcallIds.clear();
    m_stageBeginValues = packet.values;
    m_awaitsFooter = true;
}

void StageRecorder::OnFooter(const WyxGpuScopeStagePacket& packet)
{
    // Read before the flag is cleared, as IsOpen depends on it.
    const bool wasOpen = IsOpen(packet.stage);
    m_awaitsFooter = false;
    if (!wasOpen)
    {
        if (m_stage.stageType == packet.stage || !m_preemption.HasInterruptedStage())
            return;
        // This Footer closes the rest of a stage that was preempted. Take a Render Header at 100,
        // Preempt from 140 to 160, and a Render Footer at 200: Render 100-140 was recorded at the
        // Preempt Header, and Render 160-200 is recorded now. The preemption is forgotten only
        // afterwards, because its time and snapshot are the starting point.
        ResumeInterruptedStage(packet.stage, m_preemption.time);
        m_stage.drawcallIds.clear();
        ForgetPreemption();
    }
    EndStage(packet.values);
    // The end of the Preempt stage becomes the new starting point, so its own time and counts stay
    // out of the resumed stage.
    if (packet.stage == WyxGpuScopeStagePreempt)
        MarkPreemption(packet.values);
}

// Ends whatever was running, so that no stage contains the time and the counts of other work.
void StageRecorder::OnPreemptHeader(const CounterValues& values, bool interruptsDrawcalls)
{
    // Comes first, as it needs the snapshot of the previous preemption, which MarkPreemption below
    // replaces.
    RecordWorkBetweenPreemptions(values);
    if (interruptsDrawcalls)
        m_preemption.InterruptDrawcalls(m_records);
    else
        m_preemption.InterruptStage(m_stage.stageType);
    MarkPreemption(values);

    // There is nothing more to end if draw calls had opened the stage, since it is closed already,
    // or if the open stage was itself a Preempt. A stage that cannot resume, such as a load, is
    // not recorded; OnHeader then replaces it.
    if (!HasStage() || EndOpenPreemptStage(values) || !CanResumeAfterPreemption(m_preemption.interruptedStage))
        return;
    m_stage.stageType = m_preemption.interruptedStage;
    m_stage.repeatedHeader = false;
    EndStage(values);
}

// The interrupted stage ran again since the last preemption, though no packet said so.
void StageRecorder::RecordWorkBetweenPreemptions(const CounterValues& values)
{
    const IdList& binStages = m_records.CurrentBin().stageIds;
    if (!m_preemption.HasInterruptedStage() || HasStage() || binStages.empty())
        return;
    // If a Preempt stage ended at 160 and the next Header of that type comes at 190, with no stage
    // open, then 160-190 goes to the interrupted stage.
    const TraceStage& previous = m_records.Stage(binStages.back());
    if (previous.stageType != WyxGpuScopeStagePreempt)
        return;
    ResumeInterruptedStage(m_preemption.interruptedStage, previous.end);
    EndStage(values);
    m_awaitsFooter = false;
}

void StageRecorder::ResumeInterruptedStage(uint32_t stageType, int64_t begin)
{
    m_stage.stageType = stageType;
    m_stage.begin = begin;
    m_stage.repeatedHeader = false;
    // The snapshot must stem from the same moment as `begin`, or the counter deltas would not fit
    // the stage's time span.
    m_stageBeginValues = m_preemption.snapshot;
}

void StageRecorder::MarkPreemption(const CounterValues& values)
{
    m_preemption.time = m_now;
    m_preemption.snapshot = values;
}

// For a Preempt stage whose Footer never came. Returns whether there was one.
bool StageRecorder::EndOpenPreemptStage(const CounterValues& values)
{
    if (!IsOpen(WyxGpuScopeStagePreempt))
        return false;
    EndStage(values);
    m_awaitsFooter = false;
    return true;
}

void StageRecorder::EndStage(const CounterValues& values)
{
    m_stage.end = m_now;
    m_stage.counterDeltas = CounterDeltas(m_stageBeginValues, values);
    // The earlier stage keeps its begin, so visibility passes at 10-20 and 30-40 become one stage
    // of 10-40 with the counts of both. Its metrics are computed anew from the summed deltas.
    if (TraceStage* earlier = StageToAccumulateInto())
    {
        earlier->end = m_stage.end;
        earlier->drawcallIds.insert(earlier->drawcallIds.end(), m_stage.drawcallIds.begin(), m_stage.drawcallIds.end());
        AddCounters(earlier->counterDeltas, m_stage.counterDeltas);
        m_records.ComputeMetrics(earlier->counterDeltas, earlier->metricValues);
        ClearStage();
    }
    else
    {
        AddStage();
    }
}

TraceStage* StageRecorder::StageToAccumulateInto()
{
    const TraceSurface* surface = m_records.CurrentSurface();
    if (!m_accumulatesStages || !surface || surface->stageIds.empty())
        return nullptr;
    TraceStage& last = m_records.Stage(surface->stageIds.back());
    // Visibility passes in a row are joined in any case, Render stages only if the earlier one saw
    // its Header repeated while open.
    const bool continues =
        last.stageType == WyxGpuScopeStageVizPass || (last.stageType == WyxGpuScopeStageRender && last.repeatedHeader);
    return continues && last.stageType == m_stage.stageType ? &last : nullptr;
}

bool StageRecorder::CloseDrawcallOpenedStage()
{
    if (!HasStage() || !m_stage.openedByDrawcall)
        return false;
    m_stage.end = m_now;
    // No Header or Footer brought counter values, so the deltas are the sum over the draw calls.
    // Starting with a zero for each counter keeps the length that MetricCalculator insists on.
    m_stage.counterDeltas.assign(m_records.Header().counters.size(), 0);
    for (const uint64_t id : m_stage.drawcallIds)
        AddCounters(m_stage.counterDeltas, m_records.Drawcall(id).counterDeltas);
    // Does not pass through EndStage, so such a stage is not merged into an earlier one.
    AddStage();
    m_drawStart.reset();
    return true;
}

void StageRecorder::AddStage()
{
    // Has to precede the move, which gives the stage's contents away. ClearStage then puts m_stage
    // back into a known state.
    m_records.ComputeMetrics(m_stage.counterDeltas, m_stage.metricValues);
    m_records.AddStage(std::move(m_stage));
    ClearStage();
}

void StageRecorder::ClearStage()
{
    // Sets the type back to None, which makes HasStage false. m_awaitsFooter is left to the
    // callers.
    m_stage = {};
    m_stageBeginValues.clear();
}

}  // namespace KVR
