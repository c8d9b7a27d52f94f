/*
 * Gathers polled rendering-stage results into running totals for each context and prints them as
 * two tables. Adding a batch counts frames and passes, keeps a few early passes as ready-made
 * rows, and sums stage times by surface description and stage type. Batches may be added
 * repeatedly, since the counts carry on from one to the next. Printing only reads what was
 * gathered, so memory grows with the number of distinct surface looks and not with the length of
 * the trace.
 */
#include "StageReport.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <span>

using ZyvProfiler::ZyvProfilerAPI;

namespace
{

constexpr uint64_t kListedFrames = 3;
constexpr size_t kListedPasses = 12;
constexpr size_t kListedTotals = 12;

double Milliseconds(int64_t microseconds)
{
    // Dividing as a double keeps the fraction: 1503 becomes 1.503.
    return static_cast<double>(microseconds) / 1000;
}

// Surfaces are told apart by their looks: an application may go through thousands of ids.
std::string Describe(const zyvpRenderingStagesSurface& surface)
{
    // This text is also part of the key of the stage totals, so surfaces of equal size and render
    // mode share a row there.
    return std::to_string(surface.width) + "x" + std::to_string(surface.height) + " " +
           ZyvProfilerAPI::GetSurfaceRenderModeName(surface.renderMode);
}

// Such as "Binning 0.120, Render 1.503", with the bins' stages of one kind added up.
std::string DescribeStages(const zyvpRenderingStagesSurface& surface)
{
    // The map merges repeated stages and sets their order in the text, by the value of the stage
    // type. Two stages of one type lasting 40 and 80 become a single 0.120.
    std::map<zyvpSurfaceStageType, int64_t> totals;
    for (const zyvpSurfaceStage& stage : std::span(surface.stages, surface.stageCount))
        totals[stage.type] += stage.end - stage.start;

    std::string text;
    for (const auto& [type, total] : totals)
    {
        char item[64];
        // snprintf cuts an overlong name to fit the buffer. The separator is left out while the
        // text is empty, and a surface without stages gives an empty string.
        std::snprintf(item, sizeof(item), "%s%s %.3f", text.empty() ? "" : ", ",
                      ZyvProfilerAPI::GetSurfaceStageTypeName(type), Milliseconds(total));
        text += item;
    }
    return text;
}

}  // namespace

void StageReport::Add(const ZyvProfiler::RenderingStagesData& results)
{
    for (const zyvpRenderingStagesContext& context : results.contexts)
    {
        // The context's entry is made inside this loop, so a context that arrives without surfaces
        // adds none and IsEmpty stays true.
        for (const zyvpRenderingStagesSurface& surface : std::span(context.surfaces, context.surfaceCount))
            Add(m_contexts[context.contextID], surface);
    }
}

void StageReport::Add(Context& context, const zyvpRenderingStagesSurface& surface)
{
    // Counted before the pass is listed, so that the pass which opens a frame carries that frame's
    // number.
    context.frames += surface.newFrame ? 1 : 0;
    ++context.passes;
    const std::string name = Describe(surface);
    // Whichever limit is met first ends the list. With five passes a frame, it stops after the
    // second pass of frame 3, at 5 + 5 + 2 = 12 rows.
    if (context.frames <= kListedFrames && context.firstPasses.size() < kListedPasses)
        context.firstPasses.push_back(
            {context.frames, name, surface.start, surface.end - surface.start, DescribeStages(surface)});

    // The totals take in every pass, including those past the limits of the list.
    for (const zyvpSurfaceStage& stage : std::span(surface.stages, surface.stageCount))
    {
        // A new key starts from zeroed Times, and its count is raised at once, so no stored entry
        // has a count of zero.
        Times& times = context.stageTimes[{name, stage.type}];
        ++times.count;
        times.total += stage.end - stage.start;
        times.longest = std::max(times.longest, stage.end - stage.start);
    }
}

void StageReport::Print() const
{
    for (const auto& [id, context] : m_contexts)
    {
        std::printf("\nContext 0x%" PRIx64 ": %" PRIu64 " frames, %" PRIu64
                    " render passes. Times are in milliseconds.\n",
                    id, context.frames, context.passes);
        PrintFirstPasses(context);
        PrintStageTimes(context);
    }
}

void StageReport::PrintFirstPasses(const Context& context)
{
    std::printf("\n%5s  %-24s %9s %9s  %s\n", "frame", "surface", "start", "time", "stages");
    for (const Pass& pass : context.firstPasses)
    {
        // Starts are shown relative to the first listed pass, whose own start therefore prints as
        // 0.000.
        std::printf("%5" PRIu64 "  %-24s %9.3f %9.3f  %s\n", pass.frame, pass.surface.c_str(),
                    Milliseconds(pass.start - context.firstPasses.front().start), Milliseconds(pass.duration),
                    pass.stages.c_str());
    }
    // The dots tell the reader that passes were counted which the table leaves out.
    if (context.passes > context.firstPasses.size())
        std::printf("%5s\n", "...");
    std::puts(
        "\nFrame 1 is the frame under way when the trace started, which may have begun earlier: what it drew before\n"
        "the start is not timed, and the program's earlier frames are not counted.\n"
        "Each row is a render pass: the size of its surface and how the GPU drew it (Direct: straight to memory;\n"
        "Binning: tile by tile), when it began after the first pass, its GPU time, and that time by stage.");
}

// The most expensive first.
void StageReport::PrintStageTimes(const Context& context)
{
    // The map is ordered by its key, so its entries are copied into a vector that can be sorted by
    // total.
    std::vector<std::pair<std::tuple<std::string, zyvpSurfaceStageType>, Times>> rows(context.stageTimes.begin(),
                                                                                      context.stageTimes.end());
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second.total > b.second.total; });

    std::printf("\n%-24s %-24s %8s %9s %9s %10s\n", "surface", "stage", "count", "mean", "longest", "total");
    // first() requires a count no larger than the span, hence the minimum.
    for (const auto& [key, times] : std::span(rows).first(std::min(rows.size(), kListedTotals)))
    {
        const auto& [surface, type] = key;
        const double total = Milliseconds(times.total);
        // The mean comes from the total already in milliseconds: 1500 microseconds over 3 stages
        // print as a total of 1.500 and a mean of 0.500. The count is at least 1 here, so the
        // division is defined.
        std::printf("%-24s %-24s %8" PRIu64 " %9.3f %9.3f %10.3f\n", surface.c_str(),
                    ZyvProfilerAPI::GetSurfaceStageTypeName(type), times.count,
                    total / static_cast<double>(times.count), Milliseconds(times.longest), total);
    }
    if (rows.size() > kListedTotals)
        std::printf("... and %zu cheaper ones\n", rows.size() - kListedTotals);
}
