#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// A surface, a stage or a queue submission on its way into the trace. What does not apply is zero or empty.
struct GpuRenderingStagesTracePacket
{
    using ExtraData = std::vector<std::pair<std::string, std::string>>;

    // The values of stageID between these two are those of zyvpSurfaceStageType.
    static constexpr int32_t kSurfaceStageID = 0;
    static constexpr int32_t kQueueSubmissionStageID = 17;

    uint64_t timestampMicroseconds = 0;  // wall-clock time of the start
    uint64_t durationNanoseconds = 0;
    ExtraData extraData;  // a surface's attributes, as names and values
    uint32_t pid = 0;
    uint32_t tid = 0;
    uint64_t contextID = 0;
    int32_t stageID = kSurfaceStageID;
    bool hasContextSpec = false;  // tells the reader that contextID belongs to pid
    bool lastPacket = false;      // not written: the sessions that have been told to stop get nothing after it
    uint64_t renderTargetHandle = 0;
    uint64_t renderPassHandle = 0;
    uint64_t commandBufferHandle = 0;
    uint32_t submissionID = 0;
    uint64_t queueHandle = 0;
    uint32_t commandBufferCount = 0;
    std::unique_ptr<uint64_t[]> commandBuffers;
    // The stops numbered up to this one ended the trace that the item comes from. With lastPacket: the stops that
    // it completes; those that come later may still have results on the way. Otherwise, when not 0: the item is of
    // that trace's final results, which only those sessions get, as one that began meanwhile has a trace of its own.
    uint64_t lastStopNumber = 0;
};
