// Drawcall packets. Each is written when its draw call ends, so a draw call's work runs from the packet before.
#include "host/scope/CounterMath.h"
#include "host/scope/GpuScopeNames.h"
#include "host/scope/StageRecorder.h"
#include "host/scope/TraceLog.h"

#include <utility>

namespace KVR
{

using CoreUtils::LogDebug;

bool StageRecorder::OnDrawcall(const WyxGpuScopeDrawcallPacket& packet)
{
    EndOpenPreemptStage(packet.values);
    if (m_preemption.resumesDrawcall)
        ResumeInterruptedDrawcall(packet.stage);
    ForgetPreemption();
    EnterStageOfDrawcall(packet.stage);

    switch (packet.drawtype)
    {
    case WyxGpuScopeDrawtypeDraw:
    case WyxGpuScopeDrawtypeClear:
    case WyxGpuScopeDrawtypeDispatch:
    case WyxGpuScopeDrawtypeRBClear:
    case WyxGpuScopeDrawtypeClearOnResolve:
    case WyxGpuScopeDrawtypeInstancedDraw: return RecordDrawcall(packet);
    case WyxGpuScopeDrawtypeBegin: StartNextDrawcall(packet); break;
    case WyxGpuScopeDrawtypeBlit: SkipBlit(packet); break;
    case WyxGpuScopeDrawtypeNone:
        LogDebug(kTraceLogTag, "Unexpected WyxGpuScopeDrawtype WyxGpuScopeDrawtypeNone");
        break;
    default: LogDebug(kTraceLogTag, "Invalid WyxGpuScopeDrawtype value: %d", static_cast<int>(packet.drawtype)); break;
    }
    return false;
}

// No Begin packet follows a preemption, so its end stands in for one.
void StageRecorder::ResumeInterruptedDrawcall(uint32_t stageType)
{
    m_drawStart = DrawStart{m_preemption.time, stageType, m_preemption.snapshot};
    OpenStageByDrawcall(stageType);
}

// A stage of another type that a Header opened is replaced without being recorded.
void StageRecorder::EnterStageOfDrawcall(uint32_t stageType)
{
    if (HasStage() && m_stage.stageType == stageType)
        return;
    CloseDrawcallOpenedStage();
    OpenStageByDrawcall(stageType);
}

void StageRecorder::OpenStageByDrawcall(uint32_t stageType)
{
    m_stage.stageType = stageType;
    m_stage.openedByDrawcall = true;
    m_stage.begin = m_now;
}

bool StageRecorder::RecordDrawcall(const WyxGpuScopeDrawcallPacket& packet)
{
    if (!m_drawStart)
    {
        LogDebug(kTraceLogTag, "Skipping drawcall: drawcall before begin marker");
        return false;
    }
    TraceDrawcall drawcall;
    drawcall.begin = m_drawStart->time;
    drawcall.end = m_now;
    drawcall.stageType = m_drawStart->stageType;
    drawcall.drawtype = packet.drawtype;
    drawcall.drawId = packet.drawId;
    drawcall.counterDeltas = CounterDeltas(m_drawStart->values, packet.values);
    m_records.ComputeMetrics(drawcall.counterDeltas, drawcall.metricValues);
    m_stage.drawcallIds.push_back(m_records.AddDrawcall(std::move(drawcall)));
    StartNextDrawcall(packet);
    return true;
}

// The blit's work is charged to no draw call.
void StageRecorder::SkipBlit(const WyxGpuScopeDrawcallPacket& packet)
{
    LogDebug(kTraceLogTag, "Skipping drawcall: %s", WyxGpuScopeDrawtypeName(packet.drawtype).c_str());
    if (m_drawStart)
        StartNextDrawcall(packet);
}

void StageRecorder::StartNextDrawcall(const WyxGpuScopeDrawcallPacket& packet)
{
    DrawStart& start = m_drawStart ? *m_drawStart : m_drawStart.emplace(DrawStart{});
    start.time = m_now;
    start.stageType = packet.stage;
    start.values = packet.values;
}

}  // namespace KVR
