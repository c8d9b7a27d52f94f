/*
 * Checks the wrappers of the calls that can end a frame by comparing the order of the driver calls
 * that each one causes. SetUp starts a trace and a counter window; StepsOf then makes one call and
 * returns its steps. The usual order is to collect, forward, end the frame, sample and mark, from
 * which swaps and make-current calls depart. Texts that do not mark a frame are passed on without
 * any of the other steps.
 */
#include "tests/shim/support/ShimTest.h"

namespace ZyvTest
{
namespace
{

using namespace ZyvStream;
using testing::ElementsAre;

// A trace and counter sampling run, and every kind of call ends a frame, so that each step of a wrapper shows as
// a call to the driver.
class Delimiters : public ShimTest
{
protected:
    static constexpr char kCollect[] = "kDrvScopeBufferStatus";
    static constexpr char kFrameEnd[] = "kDrvControlBit3";
    static constexpr char kSample[] = "glEndPerfMonitorAMD";
    static constexpr char kMark[] = "kDrvScopeMarkDelimiter";

    void SetUp() override
    {
        AddFakeMonitors(driver);
        AddFakeScope(driver, {16, 0, 0, 0});
        driver.Remove(Entry::kDrvScopeSync);
        StartApplication();
        // The mask holds every kind except draws, so a draw ends no frame here.
        ConnectHost(~uint32_t{kFrameKindDraw});
        host->Set(kTokenSetSamplePeriod, 0);
        host->Send(kTokenMetricsOn);
        host->Send(kTokenCounterRequest, 1,
                   BytesOf(CounterCommand{
                       .list = kPeriodicCounters, .enable = 1, .group = kCounterGroup, .counter = kU32Counter}));
        host->Send(kTokenScopeMetric, 1, BytesOf(ScopeMetricCommand{.add = 1}));
        host->Set(kTokenScopeStart, kScopeModeRenderingStages);
        // The requests take hold at a swap, which also begins the first counter window. Without it
        // the first wrapper under test would have no monitor to end.
        driver.Swap();
    }

    void TearDown() override
    {
        host->Command(kTokenScopeStop);
        driver.Swap();
    }

    template <Entry E, typename... Args>
    std::vector<std::string> StepsOf(Args... args)
    {
        // The bit is flipped before each call, so that a frame end has a change to hand to the
        // driver and shows up as a step.
        host->Switch(kTokenControlBit3, 0, m_controlBit = !m_controlBit);
        // Cleared after the switch and right before the call, so that the list holds the steps of
        // this one call.
        driver.ClearCalls();
        driver.Call<E>(args...);
        return driver.CallNames({E, Entry::kDrvScopeBufferStatus, Entry::kDrvControlBit3, Entry::glEndPerfMonitorAMD,
                                 Entry::kDrvScopeMarkDelimiter, Entry::eglQuerySurface});
    }

    template <Entry E, typename... Args>
    void ExpectDelimiter(uint32_t kind, Args... args)
    {
        SCOPED_TRACE(NameOf(E));
        // This is an assertion because the checks below take the first mark and the first call and
        // need both to exist. A failure leaves only this helper, so the remaining kinds are still
        // tried.
        ASSERT_THAT(StepsOf<E>(args...), ElementsAre(kCollect, NameOf(E), kFrameEnd, kSample, kMark));
        // The mark carries the kind with the top bit set: a flush, 0x200, is marked as 0x80000200.
        EXPECT_EQ(driver.Calls({Entry::kDrvScopeMarkDelimiter})[0].arguments[1], 0x80000000 | kind);
        EXPECT_THAT(driver.Calls({E})[0].arguments, ElementsAre(ToWord(args)...));
    }

    template <Entry E, typename... Args>
    void ExpectNoDelimiter(Args... args)
    {
        EXPECT_THAT(StepsOf<E>(args...), ElementsAre(NameOf(E)));
    }

private:
    bool m_controlBit = false;
};

TEST_F(Delimiters, EachKindCollectsForwardsEndsTheFrameSamplesAndMarks)
{
    // An invented handle is enough, as the fake driver only has to receive it unchanged.
    auto* const sync = FromWord<GLsync>(0x51);
    ExpectDelimiter<Entry::eglCopyBuffers>(0x4, kDisplay, kWindow, EGLNativePixmapType{7});
    ExpectDelimiter<Entry::eglWaitGL>(0x8);
    ExpectDelimiter<Entry::eglWaitNative>(0x10, EGL_CORE_NATIVE_ENGINE);
    ExpectDelimiter<Entry::eglWaitClient>(0x20);
    ExpectDelimiter<Entry::eglBindAPI>(0x40, EGL_OPENGL_ES_API);
    ExpectDelimiter<Entry::glClear>(0x80, GL_DEPTH_BUFFER_BIT);
    ExpectDelimiter<Entry::glFinish>(0x100);
    ExpectDelimiter<Entry::glFlush>(0x200);
    ExpectDelimiter<Entry::unnamed0x102F>(0x400, 1, 2, 3);
    ExpectDelimiter<Entry::unnamed0x1030>(0x800, 1, 2);
    // A length of 0 stands for a terminated text in this call, and what follows kvrframe does not
    // matter.
    ExpectDelimiter<Entry::glInsertEventMarkerEXT>(0x2000, 0, "kvrframe 12");
    ExpectDelimiter<Entry::glWaitSync>(0x4000, sync, 0, GL_TIMEOUT_IGNORED);
    ExpectDelimiter<Entry::glClientWaitSync>(0x8000, sync, 1, 2);
    ExpectDelimiter<Entry::unnamed0x2177>(0x10000, 1, 2, 3, 4, 5);
    ExpectDelimiter<Entry::unnamed0x2178>(0x20000, 1);
    // Here -1 stands for a terminated text. Otherwise the length decides: the 19 in the next call
    // covers exactly vr-marker,frame_end and leaves out the rest.
    ExpectDelimiter<Entry::glDebugMessageInsertKHR>(0x80000, 1, 2, 3, 4, -1, "vr-marker,frame_end");
    ExpectDelimiter<Entry::glDebugMessageInsert>(0x80000, 1, 2, 3, 4, 19, "vr-marker,frame_end,more");
}

TEST_F(Delimiters, ASwapSamplesLastAndMakeCurrentSamplesBeforeItLeaves)
{
    EXPECT_THAT(
        StepsOf<Entry::eglSwapBuffers>(kDisplay, kWindow),
        ElementsAre(kCollect, "eglSwapBuffers", kFrameEnd, kMark, "eglQuerySurface", "eglQuerySurface", kSample));
    // The sample has to come before the call is forwarded, while the context whose monitor is
    // running is still current.
    EXPECT_THAT(StepsOf<Entry::eglMakeCurrent>(kDisplay, kWindow, kWindow, context),
                ElementsAre(kCollect, kSample, "eglMakeCurrent", kFrameEnd, kMark));
    // Sampling goes on after the call with one new window.
    EXPECT_EQ(driver.Count(Entry::glBeginPerfMonitorAMD), 1U);
}

TEST_F(Delimiters, OtherTextsAreOnlyForwardedAndNeverReadPastTheirLength)
{
    // Seven characters without a terminator: looking for the eighth, which kvrframe would need,
    // would read past the buffer.
    const std::vector<char> unterminated = {'k', 'v', 'r', 'f', 'r', 'a', 'm'};
    ExpectNoDelimiter<Entry::glInsertEventMarkerEXT>(7, unterminated.data());
    ExpectNoDelimiter<Entry::glInsertEventMarkerEXT>(7, "kvrframe");
    ExpectNoDelimiter<Entry::glInsertEventMarkerEXT>(0, "kvrfram");
    ExpectNoDelimiter<Entry::glInsertEventMarkerEXT>(0, nullptr);
    // A length of 0 means an empty text here, unlike in the event marker calls above.
    ExpectNoDelimiter<Entry::glDebugMessageInsert>(1, 2, 3, 4, 0, "vr-marker,frame_end");
    // The comparison heeds case, so the capital D at the end is enough to make this an ordinary
    // message.
    ExpectNoDelimiter<Entry::glDebugMessageInsert>(1, 2, 3, 4, -1, "vr-marker,frame_enD");
}

TEST_F(Delimiters, ASkippedCallStillDoesItsFrameWork)
{
    Override(kTokenSkipGlesCalls);
    // Only the forwarding drops out. If the wrapper returned early instead, skipping the call that
    // ends the frames would also stop the frame work, and with it the means to end the skipping.
    EXPECT_THAT(StepsOf<Entry::glClientWaitSync>(nullptr, 0, 0), ElementsAre(kCollect, kFrameEnd, kSample, kMark));
}

}  // namespace
}  // namespace ZyvTest
