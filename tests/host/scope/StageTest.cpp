#include "tests/host/scope/TraceFixture.h"

namespace ZyvTest
{
namespace
{

using testing::ElementsAre;
using testing::Field;
using testing::FieldsAre;
using testing::IsEmpty;
using testing::SizeIs;

using Stages = TraceFixture;
using Preemptions = TraceFixture;
using Surfaces = TraceFixture;
using Timestamps = TraceFixture;

TEST_F(Surfaces, HoldTheirLayoutTimesAndStages)
{
    ScopeStreamBuilder stream = Stream().WholeStage(WyxGpuScopeStageBlit, At(1), At(2));
    stream.Surface({.width = 1920, .pointer = 0xAB'000000CD, .flags = 0x2E9A2});
    stream.WholeStage(kRender, At(10, 100), At(30, 250)).WholeStage(kStore, At(31, 250), At(35, 260));
    stream.Surface().WholeStage(kRender, At(40, 300), At(50, 301));
    const KVR::ContextTraceData data = Process(stream);

    EXPECT_EQ(
        SpansOf(data.stages),
        (Spans{{WyxGpuScopeStageBlit, 1, 2, 0}, {kRender, 10, 30, 150}, {kStore, 31, 35, 10}, {kRender, 40, 50, 1}}));
    ASSERT_THAT(data.surfaces, SizeIs(2));
    const KVR::TraceSurface& first = data.surfaces[0];
    EXPECT_THAT(std::tie(first.begin, first.end, first.width, first.surfacePtrHi), FieldsAre(10, 35, 1920, 0xAB));
    EXPECT_THAT(std::tie(first.renderMode, first.bucketId, first.tiledMask, first.compressedMask),
                FieldsAre(2, 0x9A, 5, 6));
    EXPECT_THAT(first.stageIds, ElementsAre(1, 2));
    const KVR::TraceSurface& second = data.surfaces[1];
    EXPECT_THAT(std::tie(second.begin, second.end), FieldsAre(40, 50));
    EXPECT_THAT(data.bins.at(second.binIds.at(0)).stageIds, ElementsAre(3));
}

TEST_F(Surfaces, MarkersGoToTheSurfaceThatTheVersionMeans)
{
    const auto markersOf = [](const KVR::TraceSurface& surface) {
        std::vector<uint32_t> markers;
        for (const WyxGpuScopeDataPacket& packet : surface.dataPackets)
            markers.push_back(packet.marker);
        return markers;
    };
    const auto surfacesOf = [this](uint32_t version) {
        ScopeStreamBuilder stream =
            Stream(version).Data(WyxGpuScopeMarkerCmdFlush).Data(WyxGpuScopeMarkerUser).Surface();
        stream.Marker(WyxGpuScopeMarkerNewFrame).FrameBoundary().Data(WyxGpuScopeMarkerCmdFlush).Surface();
        return Process(stream).surfaces;
    };

    const auto older = surfacesOf(15);
    EXPECT_THAT(markersOf(older.at(0)), ElementsAre(WyxGpuScopeMarkerUser, WyxGpuScopeMarkerCmdFlush));
    EXPECT_THAT(markersOf(older.at(1)), ElementsAre(WyxGpuScopeMarkerTimeStampIB1));
    const auto newer = surfacesOf(16);
    EXPECT_THAT(markersOf(newer.at(0)), ElementsAre(WyxGpuScopeMarkerUser, WyxGpuScopeMarkerCmdFlush));
    EXPECT_THAT(markersOf(newer.at(1)), ElementsAre(WyxGpuScopeMarkerTimeStampIB1, WyxGpuScopeMarkerUser));
    EXPECT_THAT(newer[0].frameMarkers, IsEmpty());
    EXPECT_THAT(newer[1].frameMarkers, ElementsAre(WyxGpuScopeMarkerNewFrame));
}

TEST_F(Surfaces, SplitIntoBinsOnlyAtTheirVersionsOwnMarker)
{
    const struct
    {
        uint32_t version, scopeMode, renderMode;
        bool asDataPacket;
        size_t bins;
    } cases[] = {
        {16, 7, WyxRenderModeBinning, false, 2}, {16, 7, WyxRenderModeBinning, true, 1},
        {17, 7, WyxRenderModeBinning, true, 2},  {17, 7, WyxRenderModeBinning, false, 1},
        {17, 6, WyxRenderModeBinning, true, 1},  {17, 7, WyxRenderModeDirect, true, 1},
    };
    for (const auto& test : cases)
    {
        ScopeStreamBuilder stream = Stream(test.version, test.scopeMode).Surface({.flags = test.renderMode});
        for (int bin = 0; bin < 2; ++bin)
        {
            test.asDataPacket ? stream.Data(WyxGpuScopeMarkerNewBin) : stream.Marker(WyxGpuScopeMarkerNewBin);
            stream.Drawcall(kRender, WyxGpuScopeDrawtypeBegin, 0, At(1))
                .Drawcall(kRender, WyxGpuScopeDrawtypeDraw, 1, At(2));
        }
        EXPECT_THAT(Process(stream).surfaces.at(0).binIds, SizeIs(test.bins)) << "case " << &test - cases;
    }
}

TEST_F(Stages, StrayEventsAreAbsorbed)
{
    ScopeStreamBuilder stream = Stream().Surface().Stage(kRender, kFooter, At(1)).Stage(kRender, 3, At(2));
    stream.Stage(kStore, kHeader, At(3)).WholeStage(kRender, At(4, 1), At(5, 3)).Stage(kRender, kFooter, At(6));
    EXPECT_EQ(SpansOf(Process(stream.Stage(kStore, kHeader, At(7))).stages), (Spans{{kRender, 4, 5, 2}}));
    ExpectLogged("ProcessWyxStage UNHANDLED EVENT");
}

TEST_F(Stages, VisibilityPassesAndRepeatedRendersAccumulate)
{
    ScopeStreamBuilder stream = Stream().Surface();
    stream.WholeStage(kVizPass, At(1, 0), At(2, 5)).WholeStage(kVizPass, At(3, 10), At(4, 17));
    stream.WholeStage(kRender, At(5, 20), At(6, 21));
    stream.Stage(kRender, kHeader, At(7, 30)).WholeStage(kRender, At(8, 31), At(9, 33));
    stream.WholeStage(kRender, At(10, 40), At(11, 44));

    EXPECT_EQ(SpansOf(Process(stream).stages), (Spans{{kVizPass, 1, 4, 12}, {kRender, 5, 6, 1}, {kRender, 7, 11, 7}}));
    m_options.stageAccumulation = false;
    EXPECT_THAT(Process(stream).stages, SizeIs(5));
}

TEST_F(Preemptions, SplitTheStageThatTheyInterrupt)
{
    ScopeStreamBuilder stream = Stream().Surface().Stage(kRender, kHeader, At(10, 0));
    stream.WholeStage(kPreempt, At(20, 5), At(30, 105)).WholeStage(kPreempt, At(40, 112), At(50, 312));
    stream.Stage(kRender, kFooter, At(60, 321));
    EXPECT_EQ(SpansOf(Process(stream).stages), (Spans{{kRender, 10, 20, 5},
                                                      {kPreempt, 20, 30, 100},
                                                      {kRender, 30, 40, 7},
                                                      {kPreempt, 40, 50, 200},
                                                      {kRender, 50, 60, 9}}));
}

TEST_F(Preemptions, OneWithoutAFooterEndsAtTheNext)
{
    ScopeStreamBuilder stream = Stream().Surface().Stage(kRender, kHeader, At(10, 0));
    stream.Stage(kPreempt, kHeader, At(20, 5)).WholeStage(kPreempt, At(30, 15), At(40, 35));
    EXPECT_EQ(SpansOf(Process(stream.Stage(kRender, kFooter, At(50, 36))).stages),
              (Spans{{kRender, 10, 20, 5}, {kPreempt, 20, 30, 10}, {kPreempt, 30, 40, 20}, {kRender, 40, 50, 1}}));
}

TEST_F(Preemptions, AStoreCannotBeResumed)
{
    ScopeStreamBuilder stream = Stream().Surface().Stage(kStore, kHeader, At(10));
    stream.WholeStage(kPreempt, At(20), At(30)).Stage(kStore, kFooter, At(40));
    EXPECT_EQ(SpansOf(Process(stream).stages), (Spans{{kPreempt, 20, 30, 0}}));
    ExpectLogged("A preemption has occured during a stage where preemption is not handled. Stage type 4 .");
}

TEST_F(Preemptions, DrawCallsGoOnAfterwardsWithoutItsWork)
{
    ScopeStreamBuilder stream = Stream().Surface();
    stream.Drawcall(kRender, WyxGpuScopeDrawtypeBegin, 0, At(10, 0))
        .Drawcall(kRender, WyxGpuScopeDrawtypeDraw, 1, At(20, 4));
    stream.WholeStage(kPreempt, At(25, 5), At(40, 105));
    stream.Drawcall(kRender, WyxGpuScopeDrawtypeDraw, 2, At(45, 108))
        .Drawcall(kRender, WyxGpuScopeDrawtypeDraw, 3, At(50, 110));
    const KVR::ContextTraceData data = Process(stream);

    EXPECT_EQ(SpansOf(data.drawcalls), (Spans{{kRender, 10, 20, 4}, {kRender, 40, 45, 3}, {kRender, 45, 50, 2}}));
    EXPECT_EQ(SpansOf(data.stages), (Spans{{kRender, 10, 25, 4}, {kPreempt, 25, 40, 100}, {kRender, 45, 50, 5}}));
}

TEST_F(Preemptions, OutlastAChunkWithOtherCountersButNotASurface)
{
    ScopeStreamBuilder preempted;
    preempted.Surface().Stage(kRender, kHeader, {CoreTicks(10)}).WholeStage(kPreempt, {CoreTicks(20)}, {CoreTicks(30)});

    EXPECT_EQ(Process(preempted, Stream().Stage(kRender, kFooter, At(45, 999))).stages.at(2).counterDeltas, At(15, 0));
    const ScopeStreamBuilder noCounters = ScopeStreamBuilder({.counters = {}}).Stage(kRender, kFooter, {});
    EXPECT_THAT(Process(preempted, noCounters).stages.at(2).counterDeltas, IsEmpty());
    EXPECT_THAT(Process(preempted, Stream().Surface().Stage(kRender, kFooter, At(45))).stages, SizeIs(2));
}

TEST_F(Timestamps, FollowTheClockAndTheLatestSync)
{
    constexpr uint64_t kClockOffset = 5'000'000;
    constexpr uint64_t kHighTicks = uint64_t{600} << 32;
    const auto core = [] { return ScopeStreamBuilder({.counters = {kWorkCounter, kCoreClockCounter}}); };
    const auto both = [] { return ScopeStreamBuilder({.counters = {kAlwaysOnClockCounter, kCoreClockCounter}}); };
    const struct
    {
        ScopeStreamBuilder start;
        CounterValues values;
        int64_t time;
    } cases[] = {
        {core(), {1, 6'599}, 10},
        {core().TimeSync(9, 9).TimeSync(2'000'500, 6'000'000), {1, 6'600'000}, 2'001'500},
        {core().TimeSync(2'000'500, kHighTicks, WyxGpuScopeMarkerTimeSyncKtime), {1, kHighTicks + 600}, 7'000'501},
        {both().TimeSync(1'000'000, 19'200), {38'400, 1}, 1'001'000},
        {both().TimeSync(1'000'000, 0), {static_cast<uint64_t>(-7), 1}, 1'000'000},
        {both().TimeSync(3'000'000, kHighTicks + 600, WyxGpuScopeMarkerTimeSyncCP), {1, kHighTicks + 1'800}, 3'000'002},
    };
    for (const auto& test : cases)
    {
        const ScopeStreamBuilder stream = ScopeStreamBuilder(test.start).WholeStage(kRender, test.values, test.values);
        const KVR::TraceData data = ProcessCapture(CaptureBuilder(1, kClockOffset).Chunk(kContext, stream).Bytes());
        EXPECT_THAT(data.at(kContext).stages, ElementsAre(Field(&KVR::TraceStage::begin, test.time)))
            << "case " << &test - cases;
    }
}

}  // namespace
}  // namespace ZyvTest
