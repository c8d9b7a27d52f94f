// Results as plain values that tests can compare. Making a view also checks that each pointer on the way is one
// that the result object owns.
#pragma once

#include <ZyvProfiler/Results.h>

#include <cstdint>
#include <vector>

namespace ZyvTest
{

using DrawIds = std::vector<std::vector<uint64_t>>;  // by frame

// Empty when the process has no context; it must not have several.
std::vector<zyvpRenderingStagesSurface> SurfacesOf(const ZyvProfiler::RenderingStagesData& results, int pid);
DrawIds DrawIdsOf(const ZyvProfiler::DrawcallData& results, int pid);

// One field of every surface.
template <typename Field>
std::vector<Field> EachSurface(const ZyvProfiler::RenderingStagesData& results, int pid,
                               Field zyvpRenderingStagesSurface::*field)
{
    std::vector<Field> values;
    for (const zyvpRenderingStagesSurface& surface : SurfacesOf(results, pid))
        values.push_back(surface.*field);
    return values;
}

}  // namespace ZyvTest
