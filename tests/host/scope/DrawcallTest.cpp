/*
 * Checks how draw samples in a stream become drawcalls, and how the drawcalls of several bins are
 * gathered into one result per draw. Gathering goes by draw id where the stream's ids can be
 * relied on and by position in the bin otherwise, and the tests compare both ways. AddDraws writes
 * the samples and ResultsOf reads back what was gathered, with the work counter showing which
 * drawcalls were added up. Drawcall ids in the expectations count from 0 in the order the draws
 * are written, without the begin markers.
 */
#include "tests/host/scope/TraceFixture.h"

#include <cmath>

namespace ZyvTest
{
namespace
{

using testing::ElementsAre;
using testing::SizeIs;

constexpr uint32_t kBegin = WyxGpuScopeDrawtypeBegin;
constexpr uint32_t kDraw = WyxGpuScopeDrawtypeDraw;
constexpr uint32_t kClear = WyxGpuScopeDrawtypeClear;
constexpr uint32_t kDispatch = WyxGpuScopeDrawtypeDispatch;
// Stands for the draw id in results that were gathered by position.
constexpr uint64_t kNoId = KVR::kNoId;

class Drawcalls : public TraceFixture
{
protected:
    struct Draw
    {
        uint32_t drawtype;
        uint32_t drawId;
        uint64_t work;
    };

    // Drawtype, draw id, the ids of the gathered drawcalls and their work.
    using Results = std::vector<std::tuple<uint32_t, uint64_t, KVR::IdList, uint64_t>>;

    // Samples hold running totals, so the work of each draw is added to the sum: draws of 1, 2 and
    // 3 are written as 0, 1, 3 and 6. Each call writes its own begin marker and starts again from
    // 0.
    static ScopeStreamBuilder& AddDraws(ScopeStreamBuilder& stream, uint32_t stage, const std::vector<Draw>& draws)
    {
        uint64_t work = 0;
        stream.Drawcall(stage, kBegin, 0, At(1, work));
        for (const Draw& draw : draws)
            stream.Drawcall(stage, draw.drawtype, draw.drawId, At(1, work += draw.work));
        return stream;
    }

    static Results ResultsOf(const KVR::ContextTraceData& data, size_t surface = 0)
    {
        Results results;
        for (const uint64_t id : data.surfaces.at(surface).drawcallResultIds)
        {
            const KVR::TraceDrawcallResult& result = data.drawcallResults[id];
            // Counter 1 is the work counter.
            results.emplace_back(result.drawtype, result.drawId, result.drawcallIds, result.counterSums.at(1));
        }
        return results;
    }
};

TEST_F(Drawcalls, ChainFromTheBeginAndLeaveOutWhatIsNoDraw)
{
    ScopeStreamBuilder stream = Stream().Surface().Drawcall(kRender, kDraw, 1, At(5, 1));
    stream.Drawcall(kRender, kBegin, 0, At(10, 4)).Drawcall(kRender, kDraw, 2, At(20, 10));
    stream.Drawcall(kRender, 4, 0, At(21, 11))
        .Drawcall(kRender, 0, 0, At(22, 12))
        .Drawcall(kRender, kDraw, 3, At(30, 25));
    stream.Drawcall(kRender, WyxGpuScopeDrawtypeBlit, 0, At(40, 100)).Drawcall(kRender, kClear, 4, At(50, 102));
    const KVR::ContextTraceData data = Process(stream.Drawcall(kVizPass, kDraw, 5, At(60, 200)));

    // A drawcall runs from the previous sample to its own. Draw 3 has 25 - 10 = 15 units of work,
    // as the invalid type and the None between it and draw 2 do not move the starting point. The
    // blit yields no drawcall but does move it, so the clear gets 102 - 100 = 2. Draw 5 is in a
    // new stage without a begin marker and yields nothing.
    EXPECT_EQ(SpansOf(data.drawcalls), (Spans{{kRender, 10, 20, 6}, {kRender, 20, 30, 15}, {kRender, 40, 50, 2}}));
    // The render stage's work is the sum of its drawcalls, 6 + 15 + 2 = 23, not the difference
    // between its first and last samples.
    EXPECT_EQ(SpansOf(data.stages), (Spans{{kRender, 5, 60, 23}, {kVizPass, 60, 60, 0}}));
    ExpectLogged("Skipping drawcall: drawcall before begin marker");
    ExpectLogged("Skipping drawcall: WyxGpuScopeDrawtypeBlit");
    ExpectLogged("Invalid WyxGpuScopeDrawtype value: 4");
    ExpectLogged("Unexpected WyxGpuScopeDrawtype WyxGpuScopeDrawtypeNone");
}

TEST_F(Drawcalls, WithoutIdsTheBinsAreMatchedByPosition)
{
    ScopeStreamBuilder stream = Stream(14).Surface({.flags = WyxRenderModeBinning});
    AddDraws(stream, kRender, {{kDraw, 0, 1}, {kClear, 0, 2}, {kDraw, 0, 3}});
    AddDraws(stream, WyxGpuScopeStageAsyncCompute, {{kDispatch, 0, 4}, {kDraw, 0, 5}}).NewBin();
    AddDraws(stream, WyxGpuScopeStageAsyncCompute, {{kDispatch, 0, 40}});
    AddDraws(stream, kRender, {{kDraw, 0, 10}, {kClear, 0, 20}, {kDraw, 0, 30}, {kDraw, 0, 99}}).NewBin();
    AddDraws(stream, kRender, {{kDraw, 0, 100}, {kDraw, 0, 200}});

    // Dispatches are matched apart from the render draws, so it does not matter that the second
    // bin has them first. The draw in the compute stage, the second bin's surplus fourth draw and
    // the third bin's second one, which meets a clear, are in no result.
    EXPECT_EQ(ResultsOf(Process(stream)), (Results{{kDispatch, kNoId, {3, 5}, 44},
                                                   {kDraw, kNoId, {0, 6, 10}, 111},
                                                   {kClear, kNoId, {1, 7}, 22},
                                                   {kDraw, kNoId, {2, 8}, 33}}));
    ExpectLogged("Drawtype mismatch: Drawcall 2(WyxGpuScopeDrawtypeClear) != BinDrawcall 11(WyxGpuScopeDrawtypeDraw)");
}

TEST_F(Drawcalls, ClearsAreFoundWhetherOrNotTheVisibilityPassHasThem)
{
    m_options.drawIdStrategyAllowed = false;
    const auto resultsAfter = [this](const std::vector<Draw>& visibilityPass) {
        ScopeStreamBuilder stream = Stream().Surface({.flags = WyxRenderModeHwVizBinning});
        AddDraws(stream, kVizPass, visibilityPass).NewBin();
        AddDraws(stream, kRender, {{kClear, 1, 10}, {kDraw, 2, 20}}).NewBin();
        return ResultsOf(Process(AddDraws(stream, kRender, {{kClear, 1, 100}, {kDraw, 2, 200}})));
    };
    // The visibility pass has no clear here, so its only draw, drawcall 0, has to be matched with
    // the second of each bin. In the next case it has both and the positions agree.
    EXPECT_EQ(resultsAfter({{kDraw, 2, 2}}), (Results{{kClear, kNoId, {1, 3}, 110}, {kDraw, kNoId, {0, 2, 4}, 222}}));
    EXPECT_EQ(resultsAfter({{kClear, 1, 1}, {kDraw, 2, 2}}),
              (Results{{kClear, kNoId, {0, 2, 4}, 111}, {kDraw, kNoId, {1, 3, 5}, 222}}));
}

TEST_F(Drawcalls, WithIdsABinMayLeaveDrawsOut)
{
    ScopeStreamBuilder stream = Stream().FrameBoundary().Surface({.flags = WyxRenderModeBinning});
    AddDraws(stream, kRender, {{kClear, 1, 1}, {kDraw, 3, 3}}).NewBin();
    AddDraws(stream, kRender, {{kDraw, 1, 10}, {kDraw, 2, 20}, {kDraw, 3, 30}});

    // Draw 2 is only in the second bin and gets a result of its own. The second bin's draw 1 is
    // not added to the first bin's clear of the same id, as the types differ.
    EXPECT_EQ(ResultsOf(Process(stream)), (Results{{kClear, 1, {0}, 1}, {kDraw, 2, {3}, 20}, {kDraw, 3, {1, 4}, 33}}));
    ExpectLogged("Drawtype mismatch: Drawcall (WyxGpuScopeDrawtypeClear) != BinDrawcall 1(WyxGpuScopeDrawtypeDraw)");
}

TEST_F(Drawcalls, IdsCountOnlyAfterAFrameBoundaryAndALowFirstId)
{
    const auto twoDraws = [](ScopeStreamBuilder stream, uint32_t firstId) {
        return AddDraws(stream.Surface(), kRender, {{kDraw, firstId, 1}, {kDraw, firstId + 1, 1}});
    };
    // Each stream is a chunk of its own with one surface. A first id of 101 is too high even after
    // a boundary, and 100 is accepted. Once accepted, ids stay in use for later chunks without a
    // new boundary, even from 500 on.
    const KVR::ContextTraceData data =
        Process(twoDraws(Stream(), 1), twoDraws(Stream().Data(WyxGpuScopeMarkerUser, {0x80000000}), 1),
                twoDraws(Stream().Data(WyxGpuScopeMarkerTimeStampIB1).Data(WyxGpuScopeMarkerUser, {1}), 1),
                twoDraws(Stream().FrameBoundary(), 101), twoDraws(Stream(), 1), twoDraws(Stream().FrameBoundary(), 100),
                twoDraws(Stream(), 500), twoDraws(Stream(), 500));

    std::vector<size_t> resultCounts;
    for (const KVR::TraceSurface& surface : data.surfaces)
        resultCounts.push_back(surface.drawcallResultIds.size());
    EXPECT_THAT(resultCounts, ElementsAre(0, 0, 0, 0, 0, 2, 2, 2));
    // Five surfaces with two draws each got no results.
    EXPECT_EQ(data.drawcallsWithoutResults, 10u);
}

TEST_F(Drawcalls, BeforeVersion16AFrameStartsWithATimestampAheadOfItsSurfaceAndAMarkerAfter)
{
    const auto resultCount = [this](ScopeStreamBuilder stream) {
        AddDraws(stream, kRender, {{kDraw, 1, 1}, {kDraw, 2, 1}});
        return ResultsOf(Process(stream)).size();
    };
    const GpuScopePayload frameMarker = {0x80000000};
    // Only the first order counts as the start of a frame. The last one, with the whole boundary
    // ahead of the surface, is enough for the default stream but not for version 15.
    EXPECT_EQ(
        resultCount(Stream(15).Data(WyxGpuScopeMarkerTimeStampIB1).Surface().Data(WyxGpuScopeMarkerUser, frameMarker)),
        2u);
    EXPECT_EQ(resultCount(Stream(15).Surface().FrameBoundary()), 0u);
    EXPECT_EQ(resultCount(Stream(15).FrameBoundary().Surface()), 0u);
}

TEST_F(Drawcalls, AnIdYieldsOneResultInEachFrame)
{
    ScopeStreamBuilder stream = Stream();
    AddDraws(stream.FrameBoundary().Surface(), kRender, {{kDraw, 1, 1}});
    AddDraws(stream.Surface(), kRender, {{kDraw, 1, 2}, {kDraw, 2, 3}});
    AddDraws(stream.Surface(), kRender, {{kDraw, 3, 4}});
    AddDraws(stream.FrameBoundary().Surface(), kRender, {{kDraw, 1, 5}, {kDraw, 3, 6}});

    const KVR::ContextTraceData data = Process(stream);
    // Id 1 already had its result in surface 0 of this frame, so surface 1 only gets one for id 2.
    // The next boundary makes the ids new again, and surface 3 gets results for 1 and 3.
    EXPECT_EQ(ResultsOf(data, 1), (Results{{kDraw, 2, {2}, 3}}));
    EXPECT_EQ(ResultsOf(data, 3), (Results{{kDraw, 1, {4}, 5}, {kDraw, 3, {5}, 6}}));
    m_options.keepDrawcallResults = false;
    // With results not kept, id 1 yields one again within the same frame.
    EXPECT_THAT(ResultsOf(Process(stream), 1), SizeIs(2));
}

TEST_F(Drawcalls, TheHookGivesMetricsToStagesDrawcallsAndResults)
{
    struct WorkAndNaN : MetricHook
    {
        void ComputeMetricValues(uint32_t mode, std::span<const GpuScopeCounter> counters,
                                 std::span<const uint64_t> values, const MetricIds& enabled, uint64_t timeBase,
                                 const ValueCallback& onValue) override
        {
            EXPECT_EQ(mode, 2u);
            EXPECT_EQ(counters[1], kWorkCounter);
            EXPECT_EQ(enabled, (MetricIds{7, 8}));
            EXPECT_EQ(timeBase, 1'000'000u);
            // Passing the work on as metric 7 lets the checks below tell whose counters the hook
            // was given.
            onValue(7, static_cast<double>(values[1]));
            onValue(8, std::nan(""));
        }
    } hook;
    // Only the address is handed over, so the hook has to outlive the calls to Process.
    m_metrics = &hook;
    m_enabledMetrics = {7, 8};
    ScopeStreamBuilder stream = Stream().FrameBoundary().Surface({.flags = WyxRenderModeBinning});
    AddDraws(stream, kRender, {{kDraw, 1, 1}, {kDraw, 2, 2}}).NewBin();
    AddDraws(stream, kRender, {{kDraw, 1, 10}});
    stream.WholeStage(kVizPass, At(1, 0), At(2, 20)).WholeStage(kVizPass, At(3, 0), At(4, 30));

    for (const bool byId : {true, false})
    {
        m_options.drawIdStrategyAllowed = byId;
        const KVR::ContextTraceData data = Process(stream);
        // The NaN reported for metric 8 is stored as 0.
        EXPECT_EQ(data.drawcalls.at(1).metricValues, (KVR::MetricValues{{7, 2}, {8, 0}}));
        EXPECT_EQ(data.stages.at(0).metricValues.at(7), 3);
        // The two visibility stages in a row share one entry, with 20 + 30 units of work; the time
        // between them adds none.
        EXPECT_EQ(data.stages.at(2).metricValues.at(7), 50);
        // Draw 1 has 1 unit in the first bin and 10 in the second, and both ways of matching must
        // find the pair.
        EXPECT_EQ(data.drawcallResults.at(0).metricValues.at(7), 11);
    }
}

}  // namespace
}  // namespace ZyvTest
