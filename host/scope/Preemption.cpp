/*
 * Notes which stage a preemption cut off and whether a draw call was cut off with it, so that the
 * remainder can be recorded later. The first interruption is kept until the Preemption is reset.
 */
#include "host/scope/Preemption.h"

#include "host/scope/TraceLog.h"

namespace KVR
{

bool CanResumeAfterPreemption(uint32_t stageType)
{
    switch (stageType)
    {
    case WyxGpuScopeStageNone:
    case WyxGpuScopeStageGmemLoadColor:
    case WyxGpuScopeStageGmemStoreColor:
    case WyxGpuScopeStagePreempt:
    case WyxGpuScopeStageGmemLoadDepthStencil:
    case WyxGpuScopeStageGmemStoreDepthStencil: return false;
    default: return true;
    }
}

void Preemption::InterruptStage(uint32_t stageType)
{
    // A second preemption before the stage has resumed must not replace the stage that is still
    // waiting.
    if (HasInterruptedStage() || stageType == WyxGpuScopeStageNone)
        return;
    if (CanResumeAfterPreemption(stageType))
        interruptedStage = stageType;
    else
        CoreUtils::LogError(kTraceLogTag,
                            "A preemption has occured during a stage where preemption is not handled. Stage type %u .",
                            stageType);
}

void Preemption::InterruptDrawcalls(ChunkRecords& records)
{
    if (HasInterruptedStage())
        return;
    interruptedStage = records.Stage(records.LastStageOfOwnWork()).stageType;

    const uint64_t drawcall = records.LastDrawcallWithStage();
    // Without such a draw call there is no stage type to look up, and resumesDrawcall stays as it
    // is.
    if (drawcall == kNoId)
        return;
    resumesDrawcall = CanResumeAfterPreemption(records.Drawcall(drawcall).stageType);
}

}  // namespace KVR
