// The processed capture of one process.
//
// Records refer to each other by id: the position in their context's list of that kind. Every id in a list of ids
// names a record that exists. Times are host microseconds.
#pragma once

#include "host/scope/GpuScopePackets.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace KVR
{

inline constexpr uint64_t kNoId = ~uint64_t{0};

using IdList = std::vector<uint64_t>;
using MetricValues = std::unordered_map<uint64_t, double>;  // by the key that the MetricHook gave
using TraceHeader = WyxGpuScopeHeaderPacket;

// A render pass.
struct TraceSurface : GpuScopeSurfaceLayout
{
    int64_t begin = 0;
    int64_t end = 0;
    uint32_t renderMode = 0;  // a WyxRenderMode
    uint32_t bucketId = 0;
    uint32_t tiledMask = 0;
    uint32_t compressedMask = 0;
    uint64_t id = kNoId;
    std::vector<uint32_t> frameMarkers;  // the NewFrame markers since the previous surface
    std::vector<WyxGpuScopeDataPacket> dataPackets;
    IdList stageIds;
    IdList binIds;
    IdList drawcallResultIds;
};

struct TraceStage
{
    int64_t begin = 0;
    int64_t end = 0;
    uint32_t stageType = WyxGpuScopeStageNone;
    uint64_t id = kNoId;
    bool openedByDrawcall = false;
    bool repeatedHeader = false;
    IdList drawcallIds;
    CounterValues counterDeltas;
    MetricValues metricValues;
};

// One draw call's work in one bin.
struct TraceDrawcall
{
    int64_t begin = 0;
    int64_t end = 0;
    uint32_t stageType = WyxGpuScopeStageNone;
    uint32_t drawtype = WyxGpuScopeDrawtypeNone;
    uint64_t drawId = 0;
    uint64_t id = kNoId;
    CounterValues counterDeltas;
    MetricValues metricValues;
};

// One draw call of the application, summed over the bins in which it ran.
struct TraceDrawcallResult
{
    uint32_t drawtype = WyxGpuScopeDrawtypeNone;
    uint64_t id = kNoId;
    uint64_t drawId = kNoId;  // stays kNoId when the draws were matched by position
    IdList drawcallIds;
    CounterValues counterSums;
    MetricValues metricValues;
};

// A tile of a surface.
struct TraceBin
{
    uint64_t id = kNoId;
    IdList stageIds;
    IdList drawcallIds;
};

struct ContextTraceData
{
    uint64_t context = 0;
    uint64_t reserved = 0;
    std::vector<GpuScopeCounter> counters;  // of the first header that had any
    std::vector<TraceHeader> headers;
    std::vector<WyxGpuScopeProgramPacket> programs;
    std::vector<TraceSurface> surfaces;
    std::vector<TraceStage> stages;
    std::vector<TraceDrawcall> drawcalls;
    std::vector<TraceDrawcallResult> drawcallResults;
    std::vector<TraceBin> bins;
    uint64_t drawcallsWithoutResults = 0;
};

// By context handle. A struct, so that public headers can declare it without this file.
struct TraceData : std::unordered_map<uint64_t, ContextTraceData>
{
};

}  // namespace KVR
