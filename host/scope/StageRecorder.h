#pragma once

#include "host/scope/ChunkRecords.h"
#include "host/scope/Preemption.h"

#include <cstdint>
#include <optional>

namespace KVR
{

// Turns Stage and Drawcall packets into stages and draw calls. A stage is opened by a Header event or, where the
// stream has none, by its first Drawcall packet. A sequence that makes no sense is absorbed.
class StageRecorder
{
public:
    StageRecorder(ChunkRecords& records, bool accumulatesStages)
        : m_records(records), m_accumulatesStages(accumulatesStages)
    {
    }

    // The host time of the latest packet, set before the packet is handed over.
    void SetTime(int64_t time) { m_now = time; }
    int64_t Time() const { return m_now; }

    void OnStage(const WyxGpuScopeStagePacket& packet);

    // Whether the packet became a drawcall record.
    bool OnDrawcall(const WyxGpuScopeDrawcallPacket& packet);

    // Such a stage has no Footer: whatever comes next ends it. Returns whether there was one.
    bool CloseDrawcallOpenedStage();

    // A preemption outlasts its chunk, as the next may hold the rest of the stage, but no surface packet.
    void ResetForChunk();
    void ResetAfterSurface();
    void ForgetPreemption() { m_preemption = {}; }

private:
    // Where the work of the next draw call starts: at a Begin packet, or at the previous draw call.
    struct DrawStart
    {
        int64_t time = 0;
        uint32_t stageType = WyxGpuScopeStageNone;
        CounterValues values;
    };

    // In StageRecorder.cpp
    void OnHeader(const WyxGpuScopeStagePacket& packet);
    void OnFooter(const WyxGpuScopeStagePacket& packet);
    void OnPreemptHeader(const CounterValues& values, bool interruptsDrawcalls);
    void RecordWorkBetweenPreemptions(const CounterValues& values);
    void ResumeInterruptedStage(uint32_t stageType, int64_t begin);
    void MarkPreemption(const CounterValues& values);
    bool EndOpenPreemptStage(const CounterValues& values);
    void EndStage(const CounterValues& values);
    TraceStage* StageToAccumulateInto();
    void AddStage();
    void ClearStage();

    // In StageRecorderDrawcalls.cpp
    void ResumeInterruptedDrawcall(uint32_t stageType);
    void EnterStageOfDrawcall(uint32_t stageType);
    void OpenStageByDrawcall(uint32_t stageType);
    bool RecordDrawcall(const WyxGpuScopeDrawcallPacket& packet);
    void SkipBlit(const WyxGpuScopeDrawcallPacket& packet);
    void StartNextDrawcall(const WyxGpuScopeDrawcallPacket& packet);

    bool HasStage() const { return m_stage.stageType != WyxGpuScopeStageNone; }
    bool IsOpen(uint32_t stageType) const { return m_awaitsFooter && m_stage.stageType == stageType; }

    ChunkRecords& m_records;
    const bool m_accumulatesStages;
    int64_t m_now = 0;

    TraceStage m_stage;  // under construction
    CounterValues m_stageBeginValues;
    bool m_awaitsFooter = false;
    std::optional<DrawStart> m_drawStart;
    Preemption m_preemption;
};

}  // namespace KVR
