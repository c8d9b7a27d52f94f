/*
 * Feeds hand-built trace data to the two result collectors and checks what a poll hands over. The
 * collector tests fill a KVR::TraceData, pass it to Add with a process id, move the outcome out
 * with MoveInto, and read it directly or through the views. The collectors keep state between
 * calls, so the order of Add and MoveInto is part of what the merging tests check. The last two
 * tests need no trace: they pin hash values and the names near the ends of the lookup tables.
 */
#include "host/collector/results/DrawcallResults.h"
#include "host/collector/results/RenderingStagesResults.h"
#include "tests/host/collector/ResultViews.h"

#include <ZyvProfiler/ZyvProfilerAPI.h>
#include <gmock/gmock.h>

using namespace ZyvProfiler;
using namespace ZyvTest;
using namespace testing;

namespace
{

// Processes 7 and 8 both get this handle in the tests below, so only the process id can keep their
// results apart.
constexpr uint64_t kContext = 0x50;

KVR::TraceData WithSurfaces(std::initializer_list<uint32_t> widths)
{
    KVR::TraceData data;
    for (const uint32_t width : widths)
        data[kContext].surfaces.emplace_back().width = width;
    return data;
}

// Each drawcall has the value of its id for metric 4098, and the opposite for 4097.
KVR::TraceData WithDrawIds(std::initializer_list<uint64_t> ids)
{
    KVR::TraceData data = WithSurfaces({1});
    for (const uint64_t id : ids)
    {
        KVR::TraceDrawcallResult& result = data[kContext].drawcallResults.emplace_back();
        result.drawId = id;
        // The larger metric id is given first, while the polled values are expected with 4097
        // ahead of 4098: a draw with id 2 comes out as -2, 2.
        result.metricValues = {{4098, static_cast<double>(id)}, {4097, -static_cast<double>(id)}};
    }
    return data;
}

// The caller has to name Data, as no argument gives it. Each call fills a fresh object, so the
// result shows one poll alone; tests of merging call MoveInto on one object several times instead.
template <typename Data, typename Results>
Data Polled(Results& results)
{
    Data data;
    results.MoveInto(data);
    return data;
}

TEST(RenderingStagesResults, CarryEveryFieldOfASurface)
{
    KVR::TraceData data = WithSurfaces({0});
    // A context without surfaces must add no entry: polled.contexts is expected to have exactly
    // one.
    data[kContext + 1];
    data[kContext].stages.resize(2);
    KVR::TraceStage& stage = data[kContext].stages[1];
    std::tie(stage.begin, stage.end, stage.stageType) = std::tuple(21, 22, WyxGpuScopeStageBlit);
    KVR::TraceSurface& source = data[kContext].surfaces[0];
    // The values all differ, so two fields swapped on the way would show. The last two join into
    // one surface id, 0xB as the low 32 bits and 0xA above them: 0xA0000000B.
    static_cast<GpuScopeSurfaceLayout&>(source) = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xB, 0xA};
    std::tie(source.begin, source.end, source.renderMode) = std::tuple(20, 30, WyxRenderModeBinning);
    // Bit 0 is colour, bit 1 depth and bit 2 stencil. In the expected attributes compressed counts
    // 1 and tiled 2, so colour gives 1, depth 3 and stencil 2.
    std::tie(source.tiledMask, source.compressedMask) = std::tuple(0b110, 0b011);
    source.stageIds = {1};
    source.dataPackets = {
        {WyxGpuScopeMarkerTimeStampIB1}, {WyxGpuScopeMarkerCmdFlush, {27}}, {WyxGpuScopeMarkerCmdFlush, {40}}};

    RenderingStagesResults results;
    results.Add(data, 7, {});
    const auto polled = Polled<RenderingStagesData>(results);
    ASSERT_THAT(polled.contexts, ElementsAre(FieldsAre(7, kContext, 1, _, 1, nullptr)));
    const zyvpRenderingStagesSurface s = SurfacesOf(polled, 7).at(0);
    EXPECT_EQ(std::tuple(s.start, s.end, s.surfaceID), std::tuple(20, 30, 0xA0000000BU));
    EXPECT_THAT((std::vector<uint32_t>{s.width, s.height, s.renderTargets, s.msaaSamples, s.stencilBPP, s.depthBPP,
                                       s.colorBPP, s.binCount, s.binWidth, s.binHeight}),
                ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10));
    EXPECT_EQ(s.renderMode, kZyvpRenderModeSwBinning);
    EXPECT_THAT(std::tuple(s.colorAttachmentAttributes, s.depthAttachmentAttributes, s.stencilAttachmentAttributes),
                FieldsAre(1, 3, 2));
    // Flush 27 passes unchanged, but 40 becomes 28, which the names test below reads as an unknown
    // flush.
    EXPECT_THAT(std::vector<uint32_t>(s.flags, s.flags + s.flagCount), ElementsAre(0x10000, 27, 28));
    // The surface lists only stage 1 in stageIds, so the empty stage 0 must not turn up.
    EXPECT_THAT(std::vector(s.stages, s.stages + s.stageCount),
                ElementsAre(FieldsAre(21, 22, kZyvpStageBlit, nullptr)));
}

TEST(RenderingStagesResults, MarkANewFrameByTheRuleInForce)
{
    const GpuScopeDataPacket begin = {WyxGpuScopeMarkerTimeStampIB1};
    const auto user = [](uint32_t word) { return GpuScopeDataPacket{WyxGpuScopeMarkerUser, {word}}; };
    // By default the user word 0x80000001 marks a frame only when the surface also has the begin
    // packet, and 0x1 never does. A rule with 0x200 takes 0x80000200 instead, even ahead of the
    // begin packet, and no longer the default word. With the second member true, a marker in
    // frameMarkers is enough; with false it is ignored.
    const struct
    {
        FrameMarkerRule rule;
        std::vector<GpuScopeDataPacket> packets;
        std::vector<uint32_t> markers;
        bool newFrame;
    } cases[] = {
        {{}, {begin, user(0x80000001)}, {}, true},
        {{}, {user(0x80000001)}, {}, false},
        {{}, {begin, user(0x1)}, {}, false},
        {{0x200, false}, {user(0x80000200), begin}, {}, true},
        {{0x200, false}, {begin, user(0x80000001)}, {}, false},
        {{0, true}, {}, {WyxGpuScopeMarkerNewFrame}, true},
        {{0, false}, {}, {WyxGpuScopeMarkerNewFrame}, false},
    };
    for (const auto& c : cases)
    {
        // The first surface of a process starts a frame in every case, so the case is applied to
        // the second.
        KVR::TraceData data = WithSurfaces({1, 2});
        data[kContext].surfaces[1].dataPackets = c.packets;
        data[kContext].surfaces[1].frameMarkers = c.markers;
        RenderingStagesResults results;
        results.Add(data, 7, c.rule);
        EXPECT_THAT(EachSurface(Polled<RenderingStagesData>(results), 7, &zyvpRenderingStagesSurface::newFrame),
                    ElementsAre(true, c.newFrame))
            << "case " << &c - cases;
    }
}

TEST(RenderingStagesResults, MergeAcrossPassesAndPollsAndKeepProcessesWithOneHandleApart)
{
    RenderingStagesResults results;
    RenderingStagesData polled;
    results.Add(WithSurfaces({1}), 7, {});
    results.Add(WithSurfaces({10}), 8, {});
    results.Add(WithSurfaces({20, 30}), 8, {});
    results.MoveInto(polled);
    // This pass follows a poll, yet its first surface is no new frame: the collector must remember
    // across MoveInto that process 8 has already begun.
    results.Add(WithSurfaces({40, 50}), 8, {});
    results.Add(WithSurfaces({2}), 7, {});
    results.MoveInto(polled);

    EXPECT_THAT(EachSurface(polled, 7, &zyvpRenderingStagesSurface::width), ElementsAre(1, 2));
    EXPECT_THAT(EachSurface(polled, 8, &zyvpRenderingStagesSurface::width), ElementsAre(10, 20, 30, 40, 50));
    EXPECT_THAT(EachSurface(polled, 8, &zyvpRenderingStagesSurface::newFrame),
                ElementsAre(true, false, false, false, false));
}

TEST(DrawcallResults, AnUnfinishedFrameComesAgainWithValuesOfItsOwn)
{
    DrawcallResults results;
    // An id that does not exceed the one before it starts a frame, so these make two. The last
    // stays open, as later draws may still belong to it.
    results.Add(WithDrawIds({1, 2, 3, 1, 2}), 7);
    {
        // Goes out of scope before the next poll, so the draws that come again cannot lean on its
        // memory.
        const auto first = Polled<DrawcallData>(results);
        EXPECT_EQ(DrawIdsOf(first, 7), (DrawIds{{1, 2, 3}, {1, 2}}));
        EXPECT_THAT(first.metricIDs, ElementsAre(4097, 4098));
        // The key does not end in the draw id: the entry ending in 3 has the values of id 1, and
        // the one ending in 4 those of id 2. Counted from zero, those are the places of the second
        // frame's draws among all five.
        EXPECT_THAT(first.metricValues.at({7, kContext, 0, 3}), ElementsAre(-1, 1));
        EXPECT_THAT(first.metricValues.at({7, kContext, 1, 4}), ElementsAre(-2, 2));
    }

    // 3 and 4 continue the open frame 1, 2, which is handed over again in full; the 1 after them
    // opens another.
    results.Add(WithDrawIds({3, 4, 1}), 7);
    const auto second = Polled<DrawcallData>(results);
    ASSERT_EQ(DrawIdsOf(second, 7), (DrawIds{{1, 2, 3, 4}, {1}}));
    EXPECT_EQ(second.contexts[0].frames[0].commandBuffers->drawcalls[1].metricValues[1], 2);

    // The open frame holding just 1 ends here without having grown, so it is not handed over
    // again.
    results.Add(WithDrawIds({1, 2}), 7);
    EXPECT_EQ(DrawIdsOf(Polled<DrawcallData>(results), 7), (DrawIds{{1, 2}}));
}

TEST(DrawcallResults, AreTheSameWhereverThePollsFallWhenOneRecordCollectsThem)
{
    const KVR::TraceData passes[] = {WithDrawIds({1, 2, 1}), WithDrawIds({2}), WithDrawIds({3, 1}),
                                     WithDrawIds({1, 2})};
    // Bit n of pollAfter says whether to poll after pass n, so the 16 values cover every
    // placement. Joined, the passes for process 7 read 1, 2, 1, 2, 3, 1, 1, 2, which splits before
    // each id that does not rise.
    for (unsigned pollAfter = 0; pollAfter < 1U << std::size(passes); ++pollAfter)
    {
        DrawcallResults results;
        DrawcallData polled;
        for (size_t pass = 0; pass < std::size(passes); ++pass)
        {
            results.Add(passes[pass], 7);
            results.Add(WithDrawIds({1}), 8);
            if (pollAfter & 1U << pass)
                results.MoveInto(polled);
        }
        results.MoveInto(polled);
        EXPECT_EQ(DrawIdsOf(polled, 7), (DrawIds{{1, 2}, {1, 2, 3}, {1}, {1, 2}})) << pollAfter;
        EXPECT_EQ(DrawIdsOf(polled, 8), DrawIds(4, {1}));
        // Eight draws of process 7 and four of process 8, each counted once: a frame that is
        // handed over again must replace its earlier entries.
        EXPECT_THAT(polled.metricValues, SizeIs(8 + 4));
    }
}

TEST(ResultKeys, HashToKnownValues)
{
    EXPECT_EQ(UniqueContextKey_hash()({1234, 0x7F12345678}), 0x861E9A398BU);
    EXPECT_EQ(UniqueContextKey_hash()({-1, 0}), 0x6E8E04373U);
    EXPECT_EQ(UniqueTraceDataKey_hash()({0, 0, 0}), 0x1BAE56F54BEU);
    EXPECT_EQ(UniqueDrawcallDataKey_hash()({0, 0, 0, 0}), 0x6E92D5186BCFU);
}

TEST(Names, AreUnknownBeyondTheEndsOfTheirTables)
{
    EXPECT_STREQ(ZyvProfilerAPI::GetSurfaceStageTypeName(zyvpSurfaceStageType{16}), "GMEM Load Input");
    EXPECT_STREQ(ZyvProfilerAPI::GetSurfaceStageTypeName(zyvpSurfaceStageType{17}), "Unknown");
    EXPECT_STREQ(ZyvProfilerAPI::GetSurfaceRenderModeName(zyvpSurfaceRenderMode{3}), "Unknown");
    // 0x1001C is the begin flag 0x10000 with 28 in its low half, and still reads as Begin.
    const std::pair<uint32_t, const char*> flags[] = {
        {23, "Flush: HW Decompress"}, {28, "Flush: Unknown"}, {29, "Unknown"},
        {0x1001C, "Begin"},           {0x20000, "Unknown"},   {0xFFFF0000, "Unknown"}};
    for (const auto& [flag, name] : flags)
        EXPECT_STREQ(ZyvProfilerAPI::GetCommandBufferFlagName(zyvpSurfaceCmdBufferFlag{flag}), name);
}

}  // namespace
