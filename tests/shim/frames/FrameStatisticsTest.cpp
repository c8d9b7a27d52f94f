/*
 * Checks the activity reports that a host gets for a context, and the frame delimiter that is
 * chosen from the counted calls. Calls are counted by kind in a current and a previous period, a
 * Sync ends the current one, and the choice weighs the two together. Overrides wait for a frame to
 * end, so the choice also decides when a skipped draw disappears from the driver's calls.
 */
#include "shim/runtime/frames/FrameStatistics.h"
#include "tests/shim/support/ShimTest.h"

namespace ZyvTest
{
namespace
{

using namespace ZyvStream;

TEST(AutoDelimiter, TheRarestRecurringCallWinsUnlessFramesAreMarked)
{
    // A rarer kind has to be clearly rarer to replace an earlier one: against 60 clears, 55
    // flushes lose and 54 win. A single finish does not count as recurring, and make-current calls
    // alone give no delimiter even at 120.
    const struct
    {
        std::map<FrameKind, uint32_t> calls;
        uint32_t chosen;
    } cases[] = {
        {{{kFrameKindSwapBuffers, 60}, {kFrameKindFlush, 120}}, kFrameKindSwapBuffers},
        {{{kFrameKindClear, 60}, {kFrameKindFlush, 58}}, kFrameKindClear},
        {{{kFrameKindClear, 60}, {kFrameKindFlush, 55}}, kFrameKindClear},
        {{{kFrameKindClear, 60}, {kFrameKindFlush, 54}}, kFrameKindFlush},
        {{{kFrameKindSwapBuffers, 60}, {kFrameKindFinish, 1}}, kFrameKindSwapBuffers},
        {{{kFrameKindSwapBuffers, 2}, {kFrameKindEventMarker, 90}, {kFrameKindDebugMessage, 2}}, kFrameKindEventMarker},
        {{{kFrameKindSwapBuffers, 2}, {kFrameKindDebugMessage, 90}}, kFrameKindDebugMessage},
        {{{kFrameKindMakeCurrent, 2}, {kFrameKindDraw, 900}}, kFrameKindDraw},
        {{{kFrameKindMakeCurrent, 120}}, 0},
    };
    for (const auto& [calls, chosen] : cases)
    {
        ZyvShim::ProfilerContextState context(1);
        for (const auto& [kind, count] : calls)
        {
            // A kind is a mask of one bit and the counts are indexed by that bit's position, so
            // 0x200 goes to index 9.
            const int bit = std::countr_zero<uint32_t>(kind);
            // The calls are split over both periods, with an odd one going to the current period:
            // 55 becomes 27 and 28. The choice has to add them up again.
            context.previousActivity.frameKindCounts[bit] = count / 2;
            context.activity.frameKindCounts[bit] = count - count / 2;
        }
        EXPECT_EQ(ChooseAutoDelimiter(context), chosen) << testing::PrintToString(calls);
    }
}

using FrameStatistics = ShimTest;

TEST_F(FrameStatistics, AReportCountsDrawsSwapsAndFrames)
{
    StartApplication();
    ConnectHost();
    driver.Call<Entry::glClear>(GL_COLOR_BUFFER_BIT);
    driver.Call<Entry::glDispatchCompute>(1, 1, 1);
    driver.Draw();
    driver.Swap();
    driver.Swap();
    // A swap of the pbuffer counts as offscreen but still ends a frame, hence three frames from
    // two window swaps.
    driver.Call<Entry::eglSwapBuffers>(kDisplay, kPbuffer);

    const auto report = host->Sync().at(6).As<ContextActivity>();
    // The clear and the compute dispatch count as draws.
    EXPECT_EQ(report.drawCount, 3U);
    EXPECT_EQ(report.windowSwaps, 2U);
    EXPECT_EQ(report.offscreenSwaps, 1U);
    EXPECT_EQ(report.frameCount, 3U);
    // The first Sync ended its period, so the next report starts from zero.
    EXPECT_EQ(host->Sync().at(6).As<ContextActivity>().drawCount, 0U);
}

TEST_F(FrameStatistics, FramesEndedByTheOldDelimiterAreNotReportedAfterANewChoice)
{
    StartApplication();
    ConnectHost();
    driver.Swap();
    driver.Swap();

    // Not waited for, or the handshake that confirms it would end the report period first.
    host->Send(kTokenSetFrameDelimiters, 0, BytesOf(Setting{.value = kFrameKindFlush}));
    // The two swaps had ended frames under the old delimiter, and changing it discards their
    // count.
    EXPECT_EQ(host->Sync().at(6).As<ContextActivity>().frameCount, 0U);
}

TEST_F(FrameStatistics, AnApplicationThatNeverSwapsGetsItsDelimiterFromTheNextReport)
{
    StartApplication();
    host.emplace();
    // The switch waits for the end of a frame, and this host has set no delimiter that the
    // application would reach.
    host->Switch(kTokenSkipElementDraws, IdOf(context));
    const auto frame = [&] {
        driver.ClearCalls();
        driver.Call<Entry::glDrawElements>(GL_TRIANGLES, 3, GL_UNSIGNED_BYTE, nullptr);
        driver.Draw();
        driver.Call<Entry::glFlush>();
    };
    frame();
    frame();
    EXPECT_EQ(driver.Count(Entry::glDrawElements), 1U) << "no frame has ended, so the override must not be in force";

    // Rendering goes on until a report arrives, because the delimiter is chosen along with it.
    ASSERT_TRUE(WaitFor([&] { return frame(), host->Has(kTokenContextActivity); }));
    EXPECT_EQ(host->Take(kTokenContextActivity).As<ContextActivity>().delimiterMask, kFrameKindFlush);
    frame();
    EXPECT_EQ(driver.Count(Entry::glDrawElements), 0U);
}

TEST_F(FrameStatistics, AKindIsWeighedOnlyOverPeriodsThatItsWrappersSpan)
{
    // At level 3 draws are not counted until a host's override brings every wrapper in.
    StartApplication(3);
    ConnectHost();
    const auto render = [&](int frames) {
        for (int frame = 0; frame < frames; ++frame)
        {
            // With one draw to two swaps, 20 frames hold 20 draws and 40 swaps. Draws would win as
            // soon as they were weighed.
            driver.Draw();
            driver.Swap();
            driver.Swap();
        }
    };
    render(20);
    // Draw counting starts partway through, so the count up to the next report is too low to be
    // compared with that of the swaps.
    Override(kTokenSkipElementDraws);
    render(2);
    EXPECT_EQ(host->Sync().at(6).As<ContextActivity>().delimiterMask, kFrameKindSwapBuffers);

    // Once two whole periods have counted them, and not before, the draws are what recurs least.
    render(20);
    EXPECT_EQ(host->Sync().at(6).As<ContextActivity>().delimiterMask, kFrameKindSwapBuffers);
    render(20);
    // The last two periods were counted in full and hold 40 draws against 80 swaps.
    EXPECT_EQ(host->Sync().at(6).As<ContextActivity>().delimiterMask, kFrameKindDraw);
}

}  // namespace
}  // namespace ZyvTest
