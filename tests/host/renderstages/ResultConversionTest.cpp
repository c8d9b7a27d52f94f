/*
 * Feeds hand-built profiler results to the data source's conversion and compares the work items
 * that come out with short strings. Convert sets the start of the trace, runs ProcessPollResults
 * and drains the work queue; both the start time and the queue are static members of DataSource,
 * so they outlast a single call. The remaining tests compare a surface's attribute list and the
 * status of calls made without initialisation.
 */
#include "host/renderstages/Common.h"
#include "host/renderstages/SurfaceAttributes.h"
#include "tests/host/renderstages/ResultBuilder.h"

#include <ZyvProfiler/ZyvProfilerDataProducerGL.h>
#include <gmock/gmock.h>

namespace ZyvTest
{
namespace
{

using namespace RenderStages;
using namespace ZyvProfiler;

// Surfaces have to start later than this: one at 101 is converted, one at 100 is not.
constexpr int64_t kStartOfTrace = 100;

// Each item as "stage@start", with '*' when it says whose context it is.
std::string Convert(RenderingStagesData& data)
{
    DataSource::sStartOfTraceTODMicroseconds = kStartOfTrace;
    DataSource::ProcessPollResults(data);
    std::string items;
    // Exchanging the queue for an empty one keeps the items of one case out of the next.
    for (const WorkItem& item : std::exchange(DataSource::sWorkQueue, {}))
    {
        items += (items.empty() ? "" : " ") + std::to_string(item.stageID) + "@" +
                 std::to_string(item.timestampMicroseconds) + (item.hasContextSpec ? "*" : "");
    }
    return items;
}

// A surface must end after it starts, and start after both the start and the end of the surface
// before it, even if that one was itself left out. With {90, 120}, {115, 118}, {119, 125}, the
// second falls to the end at 120, while the third is only held against 118 and stays. A surface
// that is left out takes its stages with it. The '*' belongs to the context's first surface, so no
// later one carries it when the first is left out.
TEST(ResultConversion, LeavesOutWhatHasImpossibleTimes)
{
    struct Surface
    {
        int64_t start;
        int64_t end;
        std::vector<zyvpSurfaceStage> stages = {};
    };
    // A stage may start together with its surface but not before it, and may end after it: in a
    // surface from 110 to 120, a stage from 115 to 125 stays and one from 109 to 112 goes.
    const struct
    {
        const char* what;
        std::vector<Surface> surfaces;
        const char* items;
    } cases[] = {
        {"just after the start of the trace", {{101, 102, {Stage(101, 102)}}}, "0@101* 3@101"},
        {"at the start of the trace", {{100, 110, {Stage(105, 106)}}, {111, 120}}, "0@111"},
        {"negative", {{-5, 110}}, ""},
        {"empty or backwards", {{110, 110}, {130, 120}}, ""},
        {"touching the previous", {{110, 120}, {120, 130, {Stage(121, 122)}}}, "0@110*"},
        {"inside one that was left out", {{90, 120}, {115, 118}, {119, 125}}, "0@119"},
        {"before the start of a backwards one", {{130, 110}, {120, 125}}, ""},
        {"stages", {{110, 120, {Stage(109, 112), Stage(112, 112), Stage(114, 113), Stage(115, 125)}}}, "0@110* 3@115"},
        {"internal stages",
         {{110,
           120,
           {Stage(111, 112, kZyvpStageInternalA), Stage(112, 113, kZyvpStagePreempt),
            Stage(113, 114, kZyvpStageInternalB)}}},
         "0@110* 7@112"},
    };
    for (const auto& c : cases)
    {
        RenderingStagesData data;
        AddContext(data, 1);
        for (const Surface& surface : c.surfaces)
            AddSurface(data, surface.start, surface.end, surface.stages);
        EXPECT_EQ(Convert(data), c.items) << c.what;
    }
}

// Both contexts use the same times, so the check against the previous surface has to begin anew
// with each context; otherwise the second context's surface at 110 would be dropped.
TEST(ResultConversion, ContextsMayOverlapAndEachNamesItsProcessOnce)
{
    RenderingStagesData data;
    for (const uint64_t context : {1, 2})
    {
        AddContext(data, context);
        AddSurface(data, 110, 120);
        AddSurface(data, 121, 130);
    }
    EXPECT_EQ(Convert(data), "0@110* 0@121 0@110* 0@121");
}

TEST(ResultConversion, SurfaceAttributes)
{
    zyvpRenderingStagesSurface surface{};
    surface.surfaceID = 0x7F00AB;
    surface.width = 1920;
    surface.height = 1080;
    surface.colorBPP = 32;
    surface.depthBPP = 24;
    surface.stencilBPP = 8;
    surface.msaaSamples = 4;
    surface.renderTargets = 2;
    surface.binCount = 15;
    surface.binWidth = 384;
    surface.binHeight = 360;
    surface.renderMode = kZyvpRenderModeHwVizBinning;
    // The order of the entries counts in the comparison. Attachment attributes that are zero get
    // no entry, which is why none are listed yet.
    WorkItem::ExtraData expected = {{"colorBPP", "32"},
                                    {"depthBPP", "24"},
                                    {"stencilBPP", "8"},
                                    {"MSAA", "4"},
                                    {"MRTs", "2"},
                                    {"renderMode", "HW Viz Binning"},
                                    {"surfaceID", "00000000007F00AB"},
                                    {"width", "1920"},
                                    {"height", "1080"},
                                    {"numberOfBins", "15"},
                                    {"binWidth", "384"},
                                    {"binHeight", "360"}};
    EXPECT_EQ(SurfaceAttributes(surface), expected);

    surface.colorAttachmentAttributes = kZyvpAttachmentTiled | kZyvpAttachmentCompressed;
    surface.depthAttachmentAttributes = kZyvpAttachmentTiled;
    surface.stencilAttachmentAttributes = kZyvpAttachmentCompressed;
    // The two flag texts are joined by a space that is there even when one is absent, hence the
    // trailing space in "Tiling " and the leading one in " TLMZ".
    expected.insert(expected.end(), {{"colorAttachmentAttributes", "Tiling TLMZ"},
                                     {"depthAttachmentAttributes", "Tiling "},
                                     {"stencilAttachmentAttributes", " TLMZ"}});
    EXPECT_EQ(SurfaceAttributes(surface), expected);
}

// Makes the same five calls on a producer and through the data source. The context must still be
// there after the poll and the stop.
TEST(UninitialisedProfiler, RefusesEverythingAndLeavesResultsAlone)
{
    RenderingStagesData data;
    AddContext(data, 1);
    ZyvProfilerDataProducerGL producer;
    EXPECT_THAT(
        (std::vector{producer.SelectProcess(1, 1), producer.DeselectProcess(1), producer.StartRenderingStagesTrace(),
                     producer.PollRenderingStagesTrace(data), producer.StopRenderingStagesTrace(data),
                     DataSource::ZyvProfilerSelectProcess(1, 1), DataSource::ZyvProfilerDeselectProcess(1),
                     DataSource::ZyvProfilerStartRenderingStagesTrace(),
                     DataSource::ZyvProfilerPollRenderingStagesTrace(data),
                     DataSource::ZyvProfilerStopRenderingStagesTrace(data)}),
        testing::Each(kStatusWrongState));
    EXPECT_EQ(data.contexts.size(), 1U);
}

}  // namespace
}  // namespace ZyvTest
