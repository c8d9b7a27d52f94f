// When a snapshot starts and ends, and what ends one that would otherwise go on for ever.
#include "tests/shim/capture/FakeCaptureTest.h"
#include "tests/shim/support/FakeServices.h"

#include <future>

namespace ZyvTest
{
namespace
{

using namespace ZyvStream;
using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

class SnapshotTest : public FakeCaptureTest
{
protected:
    void ExpectThrownAway()
    {
        EXPECT_FALSE(IsCapturing());
        EXPECT_THAT(Leftovers(device), IsEmpty());
    }

    // As if the snapshot had begun, and its contexts had last been heard from, this much earlier.
    static void Pass(std::chrono::microseconds time)
    {
        const ZyvShim::ShimLock lock;
        ZyvShim::ProfilerShimState& state = ZyvShim::GetProfilerShimState();
        state.lastFrameEndTime -= time.count();
        for (const ZyvShim::ContextReference& record : state.contexts)
            record->lastCapturedCallTime -= time.count();
    }

    // Leaves it current.
    EGLContext StartWithSecondContext(uint32_t delivery = kKeep)
    {
        EGLContext second = driver.CreateContext();
        StartSnapshot(delivery);
        driver.MakeCurrent(second);
        driver.Swap();
        return second;
    }
};

TEST_F(SnapshotTest, SpansTheRequestedFramesWithDrawsHookedMeanwhile)
{
    Connect(3);
    const ProfilerProc unhooked = driver.Installed(Entry::glDrawArrays);
    host->Set(kTokenSetFrameCount, 3);
    StartSnapshot();
    EXPECT_THAT(driver.Calls({Entry::kDrvStartCapture}).at(0).arguments,
                testing::ElementsAre(testing::_, 1, 0, 1, 0, 0, 0));
    EXPECT_NE(driver.Installed(Entry::glDrawArrays), unhooked);

    driver.Swap();
    driver.Call<Entry::glFlush>();
    driver.Swap();
    EXPECT_TRUE(IsCapturing());
    driver.Swap();
    EXPECT_FALSE(IsCapturing());
    EXPECT_EQ(driver.Installed(Entry::glDrawArrays), unhooked);
    EXPECT_THAT(host->TakeAll(kTokenDCAPFile), SizeIs(1));
    EXPECT_THAT(host->TakeAll(kTokenScreenshotFile), IsEmpty()) << "none was asked for";
}

TEST_F(SnapshotTest, LastsAtLeastTheHostsTimeOrABriefOneWhenDrawsEndItsFrames)
{
    const struct
    {
        const char* what;
        uint32_t delimiters;
        std::chrono::hours timeGate;
        std::chrono::microseconds least;
    } cases[] = {
        {"draws", kFrameKindDraw, 0h, 50ms},
        {"swaps with a time", kFrameKindSwapBuffers, 1h, 1h},
        {"swaps", kFrameKindSwapBuffers, 0h, 0us},
    };
    Connect();
    for (const auto& [what, delimiters, timeGate, least] : cases)
    {
        SCOPED_TRACE(what);
        host->Set(kTokenSetFrameDelimiters, delimiters);
        host->Set(kTokenSetTimeGate, std::chrono::milliseconds(timeGate).count());
        StartSnapshot();

        // However slowly this machine runs, the snapshot has only just begun.
        Pass(-1h);
        driver.Swap();
        EXPECT_EQ(IsCapturing(), least > 0us);
        Pass(1h + least);
        driver.Swap();
        EXPECT_FALSE(IsCapturing());
    }
    EXPECT_THAT(host->TakeAll(kTokenDCAPFile), SizeIs(std::size(cases)));
}

TEST_F(SnapshotTest, CountsItsFramesByTheDelimiterThatTheContextHadChosenAtItsStart)
{
    Connect();
    host->Set(kTokenSetAutoDelimiter, 1);
    for (int frame = 0; frame < 3; ++frame)
    {
        driver.Call<Entry::glFlush>();
        driver.Swap();
        driver.Swap();
    }
    ASSERT_EQ(host->Sync().at(6).As<ContextActivity>().delimiterMask, kFrameKindFlush);

    RequestSnapshot(*host, IdOf(context), kKeep);
    driver.Call<Entry::glFlush>();
    ASSERT_EQ(host->Take(kTokenSnapshotStarted).header.argument, IdOf(context));
    driver.Swap();
    EXPECT_TRUE(IsCapturing());
    driver.Call<Entry::glFlush>();
    EXPECT_FALSE(IsCapturing());
}

TEST_F(SnapshotTest, ReportsNoActivityUntilItHasEnded)
{
    const auto reports = [&] {
        return std::ranges::count(host->Sync(), kTokenContextActivity,
                                  [](const Token& token) { return token.header.id; });
    };
    Connect();
    StartSnapshot();
    driver.Draw();
    driver.Call<Entry::glFlush>();
    EXPECT_EQ(reports(), 0);
    driver.Swap();
    EXPECT_EQ(reports(), 1);
}

TEST_F(SnapshotTest, KeepsTheApplicationFromSwitchingTheMonitorsGlobalMode)
{
    const auto switchGlobalMode = [&] {
        driver.ClearCalls();
        driver.Call<Entry::glEnablei>(ZyvDriver::kPerfMonitorGlobalMode, 0);
        driver.Call<Entry::glDisablei>(ZyvDriver::kPerfMonitorGlobalMode, 0);
        return driver.CallNames({Entry::glEnablei, Entry::glDisablei});
    };
    Connect();
    Override(kTokenSkipElementDraws);
    EXPECT_THAT(switchGlobalMode(), testing::ElementsAre("glEnablei", "glDisablei"));
    StartSnapshot();
    EXPECT_THAT(switchGlobalMode(), IsEmpty());
    driver.Swap();
    EXPECT_THAT(switchGlobalMode(), testing::ElementsAre("glEnablei", "glDisablei"));
}

TEST_F(SnapshotTest, ARefusalDisarmsEveryContextAndLeavesNoFile)
{
    driver.Returns(Entry::kDrvStartCapture, 2);
    Connect();
    EGLContext second = driver.CreateContext();
    RequestSnapshot(*host, IdOf(context), kKeep);
    driver.Swap();
    EXPECT_EQ(host->Take(kTokenSnapshotRefused).header.argument, IdOf(context));
    ExpectThrownAway();

    driver.Swap();
    host->Command(kTokenSelectCaptureContext, IdOf(second));
    driver.MakeCurrent(second);
    driver.Swap();
    EXPECT_EQ(driver.Count(Entry::kDrvStartCapture), 1U);
}

TEST_F(SnapshotTest, IsRefusedWhileItsSwitchIsOff)
{
    const ScopedVariable off("DEBUG_EGL_PROFILER_SNAPSHOT", "0");
    Connect();
    RequestSnapshot(*host, IdOf(context), kKeep);
    driver.Swap();
    EXPECT_THAT(host->TakeAll(kTokenSnapshotRefused), SizeIs(1));
    ExpectThrownAway();
}

TEST_F(SnapshotTest, TheEndCommandIsCarriedOutByTheContextsOwnThread)
{
    driver.On<Entry::kDrvRenderTargetInfo>([](GLuint, uint32_t, uint32_t size, void* out) {
        std::fill_n(static_cast<uint32_t*>(out), size / sizeof(uint32_t), 1);
        return 0;
    });
    Connect();
    StartSnapshot();
    driver.Draw();
    host->Command(kTokenEndCapture);
    EXPECT_TRUE(IsCapturing());
    driver.ClearCalls();
    driver.Draw();
    EXPECT_THAT(driver.CallNames({Entry::kDrvStopCapture, Entry::glDrawArrays}),
                testing::ElementsAre("kDrvStopCapture", "glDrawArrays"));
    ExpectThrownAway();
    EXPECT_THAT(host->TakeAll(kTokenDCAPFile), IsEmpty());

    StartSnapshot();
    driver.Swap();
    EXPECT_THAT(host->TakeAll(kTokenDCAPFile), SizeIs(1));
    EXPECT_THAT(RecordsOf(kTokenRenderTargetRecord), IsEmpty()) << "the first snapshot's target was remembered";
}

TEST_F(SnapshotTest, AStartCommandTakesTheEndCommandBack)
{
    Connect();
    StartSnapshot();
    host->Command(kTokenEndCapture);
    RequestSnapshot(*host, IdOf(context), kKeep);
    driver.Draw();
    driver.Swap();
    EXPECT_THAT(host->TakeAll(kTokenDCAPFile), SizeIs(1));
}

TEST_F(SnapshotTest, EndsWithItsContext)
{
    Connect();
    StartWithSecondContext();
    driver.DestroyContext(context);
    ExpectThrownAway();
}

TEST_F(SnapshotTest, AStreamedOneEndsOnAnyContextOnceItsHostHasGone)
{
    Connect();
    host->Set(kTokenSetFrameCount, 1000);
    StartWithSecondContext(kStream);
    host->Vanish();
    driver.Call<Entry::glFlush>();
    ExpectThrownAway();
}

TEST_F(SnapshotTest, AKeptOneGoesOnToItsLastFrameOnceItsHostHasGoneAndStays)
{
    Connect();
    host->Set(kTokenSetFrameCount, 2);
    StartSnapshot(kKeep);
    host->Vanish();
    driver.Call<Entry::glFlush>();
    driver.Swap();
    EXPECT_TRUE(IsCapturing());
    driver.Swap();
    EXPECT_FALSE(IsCapturing());
    const std::vector<std::filesystem::path> files = device.Files();
    ASSERT_THAT(files, SizeIs(1));
    EXPECT_THAT(files[0].filename().string(), testing::EndsWith(".KVR.tmp"));
    EXPECT_EQ(ReadFile(files[0]), std::vector<uint8_t>(captured.begin(), captured.end()));
}

TEST_F(SnapshotTest, EndsAtShutdown)
{
    Connect();
    StartSnapshot();
    driver.Stop();
    ExpectThrownAway();
}

TEST_F(SnapshotTest, IsFinishedAlthoughTheHostWithdrawsItsChoiceOfContext)
{
    Connect();
    StartSnapshot();
    host->Command(kTokenClearCaptureContext);
    driver.Swap();
    EXPECT_THAT(host->TakeAll(kTokenDCAPFile), SizeIs(1));
}

TEST_F(SnapshotTest, HoldsTheShimLockAcrossADrawAndReleasesItOnEveryPath)
{
    const auto takeLockElsewhere = [] { return std::async(std::launch::async, [] { const ZyvShim::ShimLock lock; }); };
    const auto expectLockFree = [&](const char* path) {
        // A future waits for its thread, which a lock that stayed held would keep for ever.
        std::future<void> taken = takeLockElsewhere();
        while (taken.wait_for(kDeadline) != std::future_status::ready)
        {
            ADD_FAILURE() << "still locked after " << path;
            ZyvShim::ShimSync().unlock();
        }
    };
    Connect();
    Override(kTokenSkipElementDraws);
    host->Set(kTokenSetFrameDelimiters, kFrameKindSwapBuffers | kFrameKindClear);
    StartSnapshot();

    std::future<void> duringDraw;
    driver.On<Entry::glDrawArrays>([&](auto...) {
        duringDraw = takeLockElsewhere();
        EXPECT_EQ(duringDraw.wait_for(20ms), std::future_status::timeout);
    });
    driver.Draw();
    driver.Returns(Entry::glDrawArrays, 0);
    expectLockFree("a draw");
    driver.Call<Entry::glDrawElements>(GL_TRIANGLES, 3, GL_UNSIGNED_BYTE, nullptr);
    expectLockFree("a skipped draw");
    driver.Call<Entry::glDispatchCompute>(1, 1, 1);
    expectLockFree("a dispatch");
    driver.MakeCurrent(EGL_NO_CONTEXT);
    driver.Draw();
    expectLockFree("a draw without a context");
    driver.MakeCurrent(context);
    driver.Call<Entry::glClear>(GL_COLOR_BUFFER_BIT);
    EXPECT_FALSE(IsCapturing());
    expectLockFree("the clear that ended the snapshot");

    StartSnapshot();
    host->Command(kTokenEndCapture);
    driver.Draw();
    expectLockFree("the draw that broke the snapshot off");
}

// Of a delimiter call of a trace: whether the driver heard before it that it ends a frame, and had it marked after.
struct TracedCall
{
    bool noticed = false;
    bool marked = false;

    bool operator==(const TracedCall&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const TracedCall& call)
    {
        return out << (call.noticed ? "noticed" : "unnoticed") << (call.marked ? " and marked" : " and unmarked");
    }
};

// Whatever the host sends while a snapshot runs, a trace that it overlaps ends its frames at the flushes that end the
// snapshot's, to the snapshot's end; then by what the host has set.
TEST_F(SnapshotTest, ATraceThatItOverlapsEndsItsFramesWhereItsOwnEnd)
{
    const auto traced = [&](auto call) {
        driver.ClearCalls();
        call();
        return TracedCall{driver.Count(Entry::kDrvScopeDelimiter) != 0,
                          driver.Count(Entry::kDrvScopeMarkDelimiter) != 0};
    };
    const auto swap = [&] { return traced([&] { driver.Swap(); }); };
    const auto flush = [&] { return traced([&] { driver.Call<Entry::glFlush>(); }); };
    constexpr TracedCall kFrameEnd = {true, true};
    constexpr TracedCall kWithinFrame = {false, false};

    AddFakeScope(driver, {20, 1, 2, 3, 4});
    driver.Remove(Entry::kDrvScopeSync);  // so that a buffer is queued at each call, which a mark names
    Connect();
    host->Set(kTokenSetFrameCount, 4);
    host->Command(kTokenScopeMetric, 0, BytesOf(ScopeMetricCommand{.add = 1}));
    for (const auto& [what, token, value] : kDelimiterSwitches)
    {
        SCOPED_TRACE(what);
        host->Set(kTokenSetFrameDelimiters, kFrameKindFlush);
        host->Set(kTokenSetAutoDelimiter, 0);
        host->Set(kTokenScopeStart, kScopeModeRenderingStages);
        driver.Swap();
        RequestSnapshot(*host, IdOf(context), kKeep);
        EXPECT_EQ(flush(), kFrameEnd);
        ASSERT_EQ(host->Take(kTokenSnapshotStarted).header.argument, IdOf(context));

        host->Set(token, value);
        std::vector<std::pair<TracedCall, TracedCall>> inSnapshot;
        while (ZyvShim::GetProfilerShimState().captureOn && inSnapshot.size() < 10)
        {
            const TracedCall swapped = swap();
            inSnapshot.emplace_back(swapped, flush());
        }
        EXPECT_THAT(inSnapshot,
                    testing::AllOf(testing::Not(IsEmpty()), testing::Each(testing::Pair(kWithinFrame, kFrameEnd))));

        // By whatever the host has set, each call that the driver hears of as a frame's end is marked, and no other.
        for (const TracedCall after : {swap(), flush(), swap(), flush()})
            EXPECT_EQ(after.noticed, after.marked);
        host->Command(kTokenScopeStop);
        driver.Swap();
        EXPECT_EQ(host->TakeAll(kTokenScopeStopped).size(), 1U);
    }
}

class CaptureFallbackTest : public SnapshotTest
{
protected:
    // No test takes this long, so only Pass makes a snapshot overdue.
    static constexpr std::chrono::milliseconds kPeriod = 1h;

    void SetUp() override
    {
        Connect();
        RequestScreenshots(*host);
        host->Set(kTokenSetAutoDelimiterPeriod, kPeriod.count());

        // A snapshot keeps the switch that it began with. No delimiter has been chosen yet, so swaps end frames.
        host->Set(kTokenSetAutoDelimiter, 1);
    }

    void Flush() { driver.Call<Entry::glFlush>(); }
};

TEST_F(CaptureFallbackTest, TakesTheRarestRecurringCallForTheDelimiterThatDoesNotCome)
{
    StartSnapshot();
    for (int frame = 0; frame < 3; ++frame)
    {
        driver.Draw();
        driver.Draw();
        Flush();
    }
    Pass(kPeriod + 1s);
    driver.Draw();
    EXPECT_TRUE(IsCapturing());
    Flush();
    EXPECT_THAT(host->TakeAll(kTokenDCAPFile), SizeIs(1));
    EXPECT_THAT(host->TakeAll(kTokenScreenshotFile), SizeIs(1));
}

TEST_F(CaptureFallbackTest, IsOffWhileTheHostChoosesTheDelimiterOrSetsNoPeriod)
{
    host->Set(kTokenSetAutoDelimiter, 0);
    StartSnapshot();
    host->Set(kTokenSetAutoDelimiter, 1);
    Pass(3 * kPeriod);
    Flush();
    EXPECT_TRUE(IsCapturing()) << "the switch waits for the snapshot's end";
    driver.Swap();

    host->Set(kTokenSetAutoDelimiterPeriod, 0);
    StartSnapshot();
    Pass(3 * kPeriod);
    Flush();
    EXPECT_TRUE(IsCapturing());
}

TEST_F(CaptureFallbackTest, WaitsOneMorePeriodForAPicture)
{
    SetWindowSize(0);
    StartSnapshot();
    Pass(kPeriod + 1s);
    Flush();
    EXPECT_TRUE(IsCapturing());
    Pass(kPeriod);
    Flush();
    EXPECT_THAT(host->TakeAll(kTokenDCAPFile), SizeIs(1));
    EXPECT_THAT(AnnouncedScreenshots(*host), ElementsAre("")) << "there is no picture";
}

TEST_F(CaptureFallbackTest, AddsNoSecondScreenshotToASlowFrame)
{
    StartSnapshot();
    Pass(kPeriod + 1s);
    driver.Swap();
    EXPECT_THAT(host->TakeAll(kTokenScreenshotFile), SizeIs(1));
}

TEST_F(CaptureFallbackTest, AForcedEndOnAnotherContextDeliversTheCaptureContextsFile)
{
    EGLContext second = StartWithSecondContext();
    driver.MakeCurrent(context);
    driver.Swap();
    driver.MakeCurrent(second);
    ASSERT_TRUE(IsCapturing());

    Pass(kPeriod + 1s);
    Flush();
    const Token announcement = host->Take(kTokenDCAPFile);
    EXPECT_EQ(announcement.header.argument, IdOf(context));
    EXPECT_EQ(ReadText(announcement.As<SnapshotFile>().path), captured);
}

TEST_F(CaptureFallbackTest, GivesUpOnAContextThatJoinedAndFellSilent)
{
    StartWithSecondContext();
    driver.MakeCurrent(context);
    Pass(kPeriod + 1s);
    driver.Swap();
    driver.Swap();
    EXPECT_TRUE(IsCapturing());
    Pass(kPeriod);
    driver.Swap();
    EXPECT_THAT(host->TakeAll(kTokenDCAPFile), SizeIs(1));
    EXPECT_THAT(host->TakeAll(kTokenScreenshotFile), SizeIs(1));
}

}  // namespace
}  // namespace ZyvTest
