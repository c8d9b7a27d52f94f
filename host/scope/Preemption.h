#pragma once

#include "host/scope/ChunkRecords.h"

#include <cstdint>

namespace KVR
{

// What the GPU was doing when other work took it over, so that the rest can be recorded once it comes back.
struct Preemption
{
    uint32_t interruptedStage = WyxGpuScopeStageNone;
    bool resumesDrawcall = false;

    // When the Preempt stage began, and later when it ended.
    int64_t time = 0;
    CounterValues snapshot;

    bool HasInterruptedStage() const { return interruptedStage != WyxGpuScopeStageNone; }

    // For a stage that a Header opened.
    void InterruptStage(uint32_t stageType);

    // For a stage that draw calls opened, which has just joined the current bin.
    void InterruptDrawcalls(ChunkRecords& records);
};

// Loads and stores between the tile memory and system memory cannot be split, nor can a preemption itself.
bool CanResumeAfterPreemption(uint32_t stageType);

}  // namespace KVR
