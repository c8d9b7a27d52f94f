// What a trace gives.
//
// Read a result from its `contexts` downwards; the maps are there to own the storage. Every pointer in a
// record points into a vector of the same result object, and is valid until that object is emptied, destroyed
// or polled into again. Moving a result object keeps the pointers valid; a copy's still point into the original.
#pragma once

#include <ZyvProfiler/ResultKeys.h>
#include <ZyvProfiler/ResultRecords.h>

#include <unordered_map>
#include <vector>

namespace ZyvProfiler
{

template <typename Key, typename Element>
using ResultMap = std::unordered_map<Key, std::vector<Element>, KeyHash<Key>, KeyEqual<Key>>;

struct RenderingStagesData
{
    std::vector<zyvpRenderingStagesContext> contexts;
    ResultMap<UniqueContextKey, zyvpRenderingStagesSurface> surfaces;
    ResultMap<UniqueTraceDataKey, zyvpSurfaceCmdBufferFlag> commandBufferFlags;
    ResultMap<UniqueTraceDataKey, zyvpSurfaceStage> stages;
    // What a zyvpQueueSubmissionBlock points to. Empty for GL.
    ResultMap<UniqueContextKey, zyvpSurfaceStage> surfacelessStages;
    ResultMap<UniqueContextKey, zyvpQueueSubmission> queueSubmissions;
};

struct DrawcallData
{
    std::vector<zyvpDrawcallContext> contexts;
    std::vector<unsigned int> metricIDs;  // of the metric values, in the order first met
    ResultMap<UniqueContextKey, zyvpFrame> frames;
    ResultMap<UniqueTraceDataKey, zyvpCommandBuffer> commandBuffers;
    ResultMap<UniqueCommandBufferKey, zyvpDrawcall> drawcalls;
    ResultMap<UniqueDrawcallDataKey, double> metricValues;
};

}  // namespace ZyvProfiler
