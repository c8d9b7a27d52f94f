#pragma once

#include <ZyvProfiler/ZyvProfilerGL.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

// Boils a rendering-stages trace down to two short tables for each context: its first frames, and its totals.
class StageReport
{
public:
    void Add(const ZyvProfiler::RenderingStagesData& results);
    bool IsEmpty() const { return m_contexts.empty(); }
    void Print() const;

private:
    // One render pass.
    struct Pass
    {
        uint64_t frame;
        std::string surface;
        int64_t start;
        int64_t duration;
        std::string stages;
    };

    struct Times
    {
        uint64_t count = 0;
        int64_t total = 0;
        int64_t longest = 0;
    };

    struct Context
    {
        uint64_t frames = 0;
        uint64_t passes = 0;
        std::vector<Pass> firstPasses;
        std::map<std::tuple<std::string, zyvpSurfaceStageType>, Times> stageTimes;  // by surface and stage
    };

    static void Add(Context& context, const zyvpRenderingStagesSurface& surface);
    static void PrintFirstPasses(const Context& context);
    static void PrintStageTimes(const Context& context);

    std::map<uint64_t, Context> m_contexts;
};
