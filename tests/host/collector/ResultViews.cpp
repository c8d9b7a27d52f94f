/*
 * Reads trace results back for the tests and checks on the way that their raw pointers and counts
 * agree with the vectors that own the data. Both public functions find the single context of a
 * pid, then walk down level by level, looking up each owner by a key that grows by one index per
 * level. A mismatch is reported as a test failure, and a pid without a context gives an empty
 * result.
 */
#include "tests/host/collector/ResultViews.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>

using namespace ZyvProfiler;

namespace ZyvTest
{
namespace
{

// Returns the owning vector and not the pointer and count it was given, so a caller's loop stays
// in bounds even when the check has failed. A missing key makes at() throw, so even a count of 0
// needs an entry.
template <typename Map, typename Element>
std::span<const Element> Owned(const Map& map, const typename Map::key_type& key, const Element* elements, size_t count)
{
    const std::vector<Element>& owner = map.at(key);
    EXPECT_EQ(elements, owner.data());
    EXPECT_EQ(count, owner.size());
    return owner;
}

// Gives null when the pid has no context. Otherwise the result points into the vector and is valid
// only while that stays unchanged.
template <typename Context>
const Context* OnlyContextOf(const std::vector<Context>& contexts, int pid)
{
    const auto matches = [pid](const Context& context) { return context.pid == pid; };
    EXPECT_LE(std::count_if(contexts.begin(), contexts.end(), matches), 1);
    const auto found = std::find_if(contexts.begin(), contexts.end(), matches);
    return found == contexts.end() ? nullptr : &*found;
}

// Null is accepted as a drawcall without values. Any other pointer must be the start of one of the
// stored vectors, not a place inside it.
bool OwnsValues(const DrawcallData& results, const double* values)
{
    return values == nullptr || std::any_of(results.metricValues.begin(), results.metricValues.end(),
                                            [values](const auto& entry) { return entry.second.data() == values; });
}

}  // namespace

std::vector<zyvpRenderingStagesSurface> SurfacesOf(const RenderingStagesData& results, int pid)
{
    std::vector<zyvpRenderingStagesSurface> surfaces;
    const zyvpRenderingStagesContext* const context = OnlyContextOf(results.contexts, pid);
    if (context == nullptr)
        return surfaces;
    for (const auto& surface :
         Owned(results.surfaces, {pid, context->contextID}, context->surfaces, context->surfaceCount))
    {
        // The size before the push is the position of this surface, so the first has the key index
        // 0 and the second 1.
        const UniqueTraceDataKey key = {pid, context->contextID, surfaces.size()};
        Owned(results.commandBufferFlags, key, surface.flags, surface.flagCount);
        Owned(results.stages, key, surface.stages, surface.stageCount);
        surfaces.push_back(surface);
    }
    return surfaces;
}

DrawIds DrawIdsOf(const DrawcallData& results, int pid)
{
    DrawIds frames;
    const zyvpDrawcallContext* const context = OnlyContextOf(results.contexts, pid);
    if (context == nullptr)
        return frames;
    const uint64_t id = context->contextID;
    for (const zyvpFrame& frame : Owned(results.frames, {pid, id}, context->frames, context->frameCount))
    {
        // Taken before the new entry is added, so it is the position of this frame.
        const uint64_t index = frames.size();
        frames.emplace_back();
        // With one command buffer in each frame, the drawcall key below can end in a fixed 0.
        EXPECT_EQ(frame.commandBufferCount, 1U);
        const zyvpCommandBuffer& buffer = Owned(results.commandBuffers, {pid, id, index}, frame.commandBuffers, 1)[0];
        for (const zyvpDrawcall& drawcall :
             Owned(results.drawcalls, {pid, id, index, 0}, buffer.drawcalls, buffer.drawcallCount))
        {
            EXPECT_TRUE(OwnsValues(results, drawcall.metricValues));
            frames.back().push_back(drawcall.drawID);
        }
    }
    return frames;
}

}  // namespace ZyvTest
