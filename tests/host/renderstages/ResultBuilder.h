// Builds rendering-stages results that own their storage as the profiler's do.
#pragma once

#include <ZyvProfiler/Results.h>

namespace ZyvTest
{

inline constexpr int kPid = 4321;

// The fourth member, the submission, stays null; a test that needs one sets it on the returned
// stage.
inline zyvpSurfaceStage Stage(int64_t start, int64_t end, zyvpSurfaceStageType type = kZyvpStageRender)
{
    return {start, end, type, nullptr};
}

inline zyvpRenderingStagesContext& AddContext(ZyvProfiler::RenderingStagesData& data, uint64_t id,
                                              zyvpContextType type = kZyvpContextGL)
{
    // Starts with null pointers and a count of zero; AddSurface and AddSubmissionBlock later point
    // it at storage held in data.
    return data.contexts.emplace_back(zyvpRenderingStagesContext{kPid, id, type, nullptr, 0, nullptr});
}

// Adds to the last context.
inline zyvpRenderingStagesSurface& AddSurface(ZyvProfiler::RenderingStagesData& data, int64_t start, int64_t end,
                                              const std::vector<zyvpSurfaceStage>& stages = {})
{
    zyvpRenderingStagesContext& context = data.contexts.back();
    auto& surfaces = data.surfaces[{kPid, context.contextID}];
    // The key ends with the index that the new surface is about to get, so this has to run before
    // emplace_back: the first surface's stages go under 0, the second's under 1.
    auto& ownedStages = data.stages[{kPid, context.contextID, surfaces.size()}] = stages;
    zyvpRenderingStagesSurface& surface = surfaces.emplace_back();
    surface.start = start;
    surface.end = end;
    surface.stages = ownedStages.data();
    surface.stageCount = ownedStages.size();
    // Growing the vector can move its elements, so pointer and count are set afresh each time. For
    // the same reason a returned reference holds only until the next surface is added to this
    // context.
    context.surfaces = surfaces.data();
    context.surfaceCount = surfaces.size();
    return surface;
}

// Adds to the last context.
inline void AddSubmissionBlock(ZyvProfiler::RenderingStagesData& data,
                               const std::vector<zyvpQueueSubmission>& submissions,
                               const std::vector<zyvpSurfaceStage>& stages)
{
    zyvpRenderingStagesContext& context = data.contexts.back();
    // The lists are copied into data first, because the block only points at them.
    auto& ownedSubmissions = data.queueSubmissions[{kPid, context.contextID}] = submissions;
    auto& ownedStages = data.surfacelessStages[{kPid, context.contextID}] = stages;
    context.queueSubmissions = new zyvpQueueSubmissionBlock{ownedSubmissions.data(), ownedSubmissions.size(),
                                                            ownedStages.data(), ownedStages.size()};
}

}  // namespace ZyvTest
