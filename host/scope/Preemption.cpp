#include "host/scope/Preemption.h"

#include "host/scope/TraceLog.h"

#include <algorithm>

namespace KVR
{
namespace
{

// The last id that is accepted, or the first id when none is. `ids` is not empty.
template <typename Accept>
uint64_t LastOrFirst(const IdList& ids, Accept accept)
{
    const auto found = std::find_if(ids.rbegin(), ids.rend(), accept);
    return found != ids.rend() ? *found : ids.front();
}

}  // namespace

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
    const TraceBin& bin = records.CurrentBin();
    const auto isOwnWork = [&](uint64_t id) { return records.Stage(id).stageType != WyxGpuScopeStagePreempt; };
    interruptedStage = records.Stage(LastOrFirst(bin.stageIds, isOwnWork)).stageType;

    if (bin.drawcallIds.empty())
        return;
    const auto hasStage = [&](uint64_t id) { return records.Drawcall(id).stageType != WyxGpuScopeStageNone; };
    resumesDrawcall = CanResumeAfterPreemption(records.Drawcall(LastOrFirst(bin.drawcallIds, hasStage)).stageType);
}

}  // namespace KVR
