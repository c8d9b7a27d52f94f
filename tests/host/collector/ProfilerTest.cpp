// The host interface against a scripted shim.
#include "tests/host/collector/FakeShim.h"
#include "tests/host/collector/ProfilerFixture.h"

#include <future>

using namespace ZyvProfiler;
using namespace ZyvStream;
using namespace ZyvTest;
using namespace testing;

namespace
{

constexpr int kPid = 7;
constexpr uint64_t kContext = 0x50;

// Every frame is sent as one scope buffer token under the same context id, so the frames of a test
// add up in one context.
void SendFrame(const FakeShim& shim, const ScopeStreamBuilder& frame)
{
    shim.Send(ScopeBufferToken(kContext, frame.Bytes()));
}

class Profiler : public ProfilerFixture
{
protected:
    Profiler() : ProfilerFixture(/*localMode=*/true) {}

    // The process has one context, with the id 3.
    FakeShim ConnectAndSelect()
    {
        EXPECT_TRUE(profiler.Initialize("GPU"));
        FakeShim shim = FakeShim::AcceptLocal();
        // Goes out ahead of the identification on the same connection, so the context has already
        // been sent when SelectProcess finds the pid. Later tests expect requests addressed to
        // context 3.
        shim.Send(MakeToken(kTokenContextInfo, 3, BytesOf(ContextInfo{})));
        shim.Identify(kPid, "app");
        EXPECT_EQ(profiler.SelectProcess(kPid, kDeadlineMs), kStatusSuccess);
        return shim;
    }

    // Answers the stop with one last frame and the confirmation, from another thread.
    static std::future<void> ConfirmStop(const FakeShim& shim, const ScopeStreamBuilder& lastFrame)
    {
        // A stop waits for the shim's confirmation, so the answer has to come from a second
        // thread. The shim is captured by reference and must outlive the future, while the frame
        // is copied because callers pass a temporary.
        return std::async(std::launch::async, [&shim, lastFrame] {
            // Reading up to the stop request fixes the order: the last frame leaves after the stop
            // and before the confirmation, and the stop must still collect it.
            EXPECT_THAT(shim.ReceiveUntil(kTokenScopeStop), Not(IsEmpty()));
            SendFrame(shim, lastFrame);
            shim.Send(MakeToken(kTokenScopeStopped));
        });
    }

    // Nothing resets this flag within a test, so once set it also ends every later wait that is
    // given it.
    std::atomic<bool> cancel{false};
};

TEST_F(Profiler, BeforeInitializeWhateverNeedsAConnectionIsInTheWrongState)
{
    int pid = 0;
    const char* name = nullptr;
    std::vector<int> pids;
    // The second round follows an Initialize and a Shutdown, so it shows that a profiler that was
    // shut down answers like one that was never initialised.
    for (int round = 0; round < 2; ++round)
    {
        // A timeout of 0 puts no limit on a wait, so the calls that can wait must check the state
        // first; one that waited here would hang the test.
        const Status statuses[] = {profiler.SelectProcess(kPid, 0),
                                   profiler.SelectProcess(kAllProcesses, 0),
                                   profiler.DeselectProcess(kPid),
                                   profiler.GetProcessIDByName("app", 0, &pid),
                                   profiler.GetProcessNameByID(kPid, 0, &name),
                                   profiler.StartRenderingStagesTrace(),
                                   profiler.StartDrawcallTrace(&kAnyMetric, 1),
                                   profiler.StartScopeTrace(),
                                   profiler.RetrieveAndProcessTraceData(true),
                                   PollStages(),
                                   StopStages(),
                                   profiler.PollDrawcallTrace(drawcalls, false),
                                   profiler.StopDrawcallTrace(drawcalls)};
        EXPECT_THAT(statuses, Each(kStatusWrongState));
        EXPECT_EQ(profiler.GetAvailableProcesses(pids), kStatusSuccess);
        EXPECT_EQ(profiler.GetSelectedProcesses(pids), kStatusSuccess);
        EXPECT_THAT(pids, IsEmpty());
        EXPECT_TRUE(profiler.PopulateDrawcallMetrics());
        profiler.StopScopeTrace();

        ASSERT_TRUE(profiler.Initialize("GPU"));
        ASSERT_TRUE(profiler.Shutdown());
    }
}

TEST_F(Profiler, RefusesBadArguments)
{
    ASSERT_TRUE(profiler.Initialize("GPU"));
    int pid = 0;
    const char* name = nullptr;
    const zyvpDrawcallMetricProperties* metrics = nullptr;
    // Starts at 1, so that the 0 checked at the end must have been written by the call.
    size_t count = 1;
    // Each call has one argument that is null, out of range or unknown. The lookups have to refuse
    // it before they begin to wait, since their timeout is 0 and no process connects in this test.
    const Status statuses[] = {profiler.GetProcessIDByName(nullptr, 0, &pid),
                               profiler.GetProcessIDByName("app", 0, nullptr),
                               profiler.GetProcessNameByID(-5, 0, &name),
                               profiler.GetProcessNameByID(kPid, 0, nullptr),
                               profiler.GetAvailableDrawcallMetrics(nullptr, &count),
                               profiler.GetAvailableDrawcallMetrics(&metrics, nullptr),
                               profiler.GetDrawcallMetricProperties(kAnyMetric, &metrics),
                               profiler.StartDrawcallTrace(nullptr, 1),
                               profiler.StartDrawcallTrace(&kAnyMetric, 0)};
    EXPECT_THAT(statuses, Each(kStatusFailed));
    EXPECT_EQ(profiler.GetAvailableDrawcallMetrics(&metrics, &count), kStatusSuccess);
    EXPECT_EQ(count, 0U);
}

TEST_F(Profiler, AWaitEndsOnTimeOnCancelOrWhenTheProcessConnects)
{
    ASSERT_TRUE(profiler.Initialize("GPU"));
    EXPECT_EQ(profiler.SelectProcess(kPid, 20), kStatusTimedOut);

    const char* name = nullptr;
    ZyvProfilerGL::Completion cancelled, found;
    // No process 8 connects, and a timeout of 0 sets no limit, so only the cancel flag can end
    // this wait.
    auto endless = std::async(std::launch::async, [&] { return profiler.SelectProcessAsync(8, 0, cancelled, cancel); });
    // A separate flag that stays false, so the lookup can end only because the process connected.
    std::atomic<bool> never{false};
    auto lookup =
        std::async(std::launch::async, [&] { return profiler.GetProcessNameByIDAsync(kPid, 0, &name, found, never); });

    const FakeShim shim = FakeShim::AcceptLocal();
    shim.Identify(kPid, "app");
    // The completion holds a mutex, a condition variable and a flag. The predicate tests the flag
    // under the mutex, so a lookup that finished before this wait began is not missed.
    std::unique_lock lock(std::get<std::mutex>(found));
    std::get<std::condition_variable>(found).wait(lock, [&] { return std::get<bool>(found); });
    // The name must be in place as soon as the flag is set, not merely when the call has returned.
    EXPECT_STREQ(name, "app");
    EXPECT_EQ(lookup.get(), kStatusSuccess);

    cancel = true;
    // A cancelled wait reports the same status as an expired one, and it still sets its completion
    // flag, so code waiting on that does not hang.
    EXPECT_EQ(endless.get(), kStatusTimedOut);
    EXPECT_TRUE(std::get<bool>(cancelled));

    int pid = 0;
    // The cancel flag is still set, so the wait for a missing name ends at once; "ap" also shows
    // that a prefix of "app" is no match. The next call succeeds despite the flag, because a
    // cancel cuts short only the waiting.
    EXPECT_EQ(profiler.GetProcessIDByName("ap", 0, &pid, cancel), kStatusTimedOut);
    EXPECT_EQ(profiler.GetProcessIDByName("app", 0, &pid, cancel), kStatusSuccess);
    EXPECT_EQ(pid, kPid);
}

TEST_F(Profiler, SelectingAllCoversLaterProcessesAndLocksTheSelection)
{
    ASSERT_TRUE(profiler.Initialize("GPU"));
    EXPECT_EQ(profiler.SelectProcess(kAllProcesses, 0), kStatusSuccess);
    const FakeShim shim = FakeShim::AcceptLocal();
    shim.Identify(kPid, "app");
    ASSERT_TRUE(WaitFor([&] { return !Available().empty(); }));
    // The 1 put in beforehand survives, because the call appends to the list and does not replace
    // it.
    std::vector<int> selected = {1};
    profiler.GetSelectedProcesses(selected);
    EXPECT_THAT(selected, ElementsAre(1, kPid));
    // While all processes are selected, a single one cannot be taken out.
    EXPECT_EQ(profiler.DeselectProcess(kPid), kStatusFailed);

    EXPECT_EQ(profiler.DeselectProcess(kAllProcesses), kStatusSuccess);
    // The process is still connected, but without a selection there is nothing to trace.
    EXPECT_EQ(profiler.StartRenderingStagesTrace(), kStatusWrongState);
    EXPECT_EQ(profiler.DeselectProcess(kPid), kStatusFailed);
    EXPECT_EQ(profiler.SelectProcess(kPid, 1), kStatusSuccess);
    EXPECT_EQ(profiler.SelectProcess(kPid, 1), kStatusWrongState);
    EXPECT_EQ(profiler.DeselectProcess(kPid), kStatusSuccess);
}

TEST_F(Profiler, DelimitersSetBeforeInitializeReachTheShim)
{
    profiler.SetFrameDelimiters(0x200);
    const FakeShim shim = ConnectAndSelect();
    ASSERT_EQ(profiler.StartRenderingStagesTrace(), kStatusSuccess);
    // User delimiters switch the automatic one off: its request carries 0 here, but 1 in the trace
    // test that sets none. The final 6 is the mode of a rendering stages trace.
    EXPECT_THAT(shim.Drain(),
                ElementsAre(Request{kTokenSetAutoDelimiter, 3, 8, 0}, Request{kTokenSetFrameDelimiters, 3, 8, 0x200}, _,
                            _, Request{kTokenScopeStart, 0, 8, 6}));

    // No activity report has confirmed that the shim knows delimiters.
    SendFrame(shim, FrameStream(1));
    // The log is checked only after a frame has come through, so the check does not race with the
    // delivery.
    ASSERT_TRUE(WaitFor([&] { return PollStages() == kStatusSuccess && !stages.contexts.empty(); }));
    EXPECT_THAT(log->Lines(),
                HasMessage("User defined frame delimiters are not supported by the GPU driver on this device."));
}

TEST_F(Profiler, AProcessThatNeverDeliveredFailsTheStopUnlessAllAreSelected)
{
    const FakeShim shim = ConnectAndSelect();
    ASSERT_EQ(profiler.StartRenderingStagesTrace(), kStatusSuccess);
    // The shim sent no frame, so the one selected process counts as not found. With all selected,
    // the same silence is a success.
    EXPECT_EQ(StopStages(), kStatusNotFound);
    EXPECT_THAT(log->Lines(), HasMessage("Unsuccessful trace for process ID 7."));

    profiler.SelectProcess(kAllProcesses, 0);
    ASSERT_EQ(profiler.StartRenderingStagesTrace(), kStatusSuccess);
    EXPECT_EQ(StopStages(), kStatusSuccess);
}

TEST_F(Profiler, WithoutAConfirmationTheStopStillGivesWhatArrived)
{
    const FakeShim shim = ConnectAndSelect();
    ASSERT_EQ(profiler.StartRenderingStagesTrace(), kStatusSuccess);
    SendFrame(shim, FrameStream(1));
    // A marker behind the frame on the same connection: once process 8 is listed as well, the
    // frame sent before it has been received.
    shim.Send(IdentificationToken(8, "sentinel"));
    ASSERT_TRUE(WaitFor([&] { return Available().size() == 2; }));

    // Nobody answers this stop, so it gives up waiting, logs the timeout and still returns the
    // frame of width 1 as a success.
    EXPECT_EQ(StopStages(), kStatusSuccess);
    EXPECT_THAT(Widths(kPid), ElementsAre(1));
    EXPECT_THAT(log->Lines(), HasMessage("Timed out while waiting for final trace data from process ID 7."));
}

TEST_F(Profiler, ADriverWithoutDrawIdsCannotBeTracedByDrawcall)
{
    const FakeShim shim = ConnectAndSelect();
    ASSERT_EQ(profiler.StartDrawcallTrace(&kAnyMetric, 1), kStatusSuccess);
    // Version 14 replaces the default 17. Polls made before the frame arrives may give another
    // status, hence the wait for kStatusNotFound.
    SendFrame(shim, FrameStream(1, {1}, 0, /*version=*/14));
    EXPECT_TRUE(WaitFor([&] { return profiler.PollDrawcallTrace(drawcalls, false) == kStatusNotFound; }));
    EXPECT_THAT(drawcalls.contexts, IsEmpty());
}

// The profiler is constructed before InEitherMode sets the library's static flag, but the tests
// call Initialize only in their bodies, when the mode is settled. The fixture's destructor clears
// the flag, so it does not leak into other tests.
class ProfilerTrace : public Profiler, public InEitherMode
{
};
INSTANTIATE_TEST_SUITE_P(, ProfilerTrace, Bool(), InEitherMode::Name);

TEST_P(ProfilerTrace, OfRenderingStagesThenOfDrawcalls)
{
    const FakeShim shim = ConnectAndSelect();
    ASSERT_EQ(profiler.StartRenderingStagesTrace(), kStatusSuccess);
    EXPECT_EQ(profiler.StartDrawcallTrace(&kAnyMetric, 1), kStatusWrongState);
    EXPECT_EQ(shim.Receive(), (Request{kTokenSetAutoDelimiter, 3, 8, 1}));
    // The width doubles as the number of surfaces expected so far: 1 after the first frame and 2
    // after the second, because each poll adds to the earlier results.
    for (const uint32_t width : {1, 2})
    {
        SendFrame(shim, FrameStream(width));
        ASSERT_TRUE(WaitFor([&] { return PollStages() == kStatusSuccess && Widths(kPid).size() == width; }));
    }
    std::future<void> confirmation = ConfirmStop(shim, FrameStream(3));
    EXPECT_EQ(StopStages(), kStatusSuccess);
    confirmation.get();
    EXPECT_THAT(Widths(kPid), ElementsAre(1, 2, 3));
    EXPECT_EQ(StopStages(), kStatusWrongState);

    ASSERT_EQ(profiler.StartDrawcallTrace(&kAnyMetric, 1), kStatusSuccess);
    // Skips the requests left over from the first trace. The mode is 7 for drawcalls, where
    // rendering stages use 6.
    EXPECT_EQ(shim.ReceiveUntil(kTokenScopeStart), (Request{kTokenScopeStart, 0, 8, 7}));
    SendFrame(shim, FrameStream(1, {1, 2}));
    confirmation = ConfirmStop(shim, FrameStream(1, {1, 2, 3}));
    // Nothing was polled, so the stop alone gathers both frames: the one sent before it and the
    // one sent while it waits.
    EXPECT_EQ(profiler.StopDrawcallTrace(drawcalls), kStatusSuccess);
    confirmation.get();
    EXPECT_EQ(DrawIdsOf(drawcalls, kPid), (DrawIds{{1, 2}, {1, 2, 3}}));
    EXPECT_THAT(log->Lines(), HasMessage("Could not disable metric ID 4097 for process 7."));
}

TEST_P(ProfilerTrace, OfAProcessThatExitsGivesAllThatItDelivered)
{
    FakeShim shim = ConnectAndSelect();
    ASSERT_EQ(profiler.StartRenderingStagesTrace(), kStatusSuccess);
    // Takes the start's requests off the socket before the close, since closing a socket with
    // unread input can reset the connection where a plain end is wanted.
    shim.ReceiveUntil(kTokenScopeStart);
    SendFrame(shim, FrameStream(1));
    SendFrame(shim, FrameStream(2));
    // Cuts the third frame off after 40 bytes, as if the process died while writing. The
    // incomplete token has to be dropped without harm to the two whole ones.
    shim.SendRaw(Bytes(MakeFrame(ScopeBufferToken(kContext, FrameStream(3).Bytes()))).first(40));
    shim.Close();
    // An empty list shows that the host has noticed the disconnect. The stop then meets a process
    // that can no longer confirm, and must not wait for it.
    ASSERT_TRUE(WaitFor([&] { return Available().empty(); }));

    EXPECT_EQ(StopStages(), kStatusSuccess);
    EXPECT_THAT(Widths(kPid), ElementsAre(1, 2));
    EXPECT_THAT(log->Lines(), Not(Contains(HasSubstr("Timed out"))));
}

TEST_P(ProfilerTrace, OfAProcessThatExitsCanBeStoppedAfterAFinalPoll)
{
    FakeShim shim = ConnectAndSelect();
    ASSERT_EQ(profiler.StartRenderingStagesTrace(), kStatusSuccess);
    shim.ReceiveUntil(kTokenScopeStart);
    SendFrame(shim, FrameStream(1));
    shim.Close();
    ASSERT_TRUE(WaitFor([&] { return Available().empty(); }));

    // The final poll may already take everything; the stop after it must still succeed and neither
    // lose nor repeat the surface.
    EXPECT_EQ(profiler.PollRenderingStagesTrace(stages, stagesMutex, /*final=*/true), kStatusSuccess);
    EXPECT_EQ(StopStages(), kStatusSuccess);
    EXPECT_THAT(Widths(kPid), ElementsAre(1));
}

TEST_P(ProfilerTrace, IsStoppedByShutdown)
{
    const FakeShim shim = ConnectAndSelect();
    ASSERT_EQ(profiler.StartRenderingStagesTrace(), kStatusSuccess);
    SendFrame(shim, FrameStream(1));
    EXPECT_TRUE(profiler.Shutdown());
    // The test called no stop, so Shutdown itself must have sent this request.
    EXPECT_THAT(shim.ReceiveUntil(kTokenScopeStop), Not(IsEmpty()));
    EXPECT_EQ(PollStages(), kStatusWrongState);

    // Initialises again and connects a new shim under the same pid. The start succeeds only if the
    // old trace no longer counts as running.
    const FakeShim next = ConnectAndSelect();
    EXPECT_EQ(profiler.StartRenderingStagesTrace(), kStatusSuccess);
}

}  // namespace
