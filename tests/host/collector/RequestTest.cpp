/*
 * Checks which requests the host's connection sends to a shim, and when. A test calls the
 * connection, or dispatches a token as if the shim had sent it, and then drains the paired shim to
 * compare what went out. Draining empties the queue, so each check sees only what was sent since
 * the one before. The buffer state, the recorded events and the log show the effect on the host's
 * side. The last test needs no connection, as it calls a plain function that picks a context.
 */
#include "tests/host/collector/PairedConnection.h"
#include "tests/host/scope/ScopeStreamBuilder.h"

using namespace ZyvProfiler;
using namespace ZyvStream;
using namespace ZyvTest;
using namespace testing;

namespace
{

using Requests = PairedConnection;

TEST_F(Requests, AScopeTraceIsStartedStoppedAndConfirmed)
{
    // A second process, 8, shares the connection object, which shows which requests go to one shim
    // and which go to both.
    int otherSocket = -1;
    const FakeShim other = FakeShim::Pair(otherSocket);
    connection.DispatchToken(connection.CreateConnectionRecord(otherSocket), IdentificationToken(8, "other"));

    connection.StartCapture(kPid, kCaptureScopeTrace, 6, false);
    connection.StopCapture(kPid);
    // The repeated stop has no effect: the expected list ends in a single stop request.
    connection.StopCapture(kPid);
    EXPECT_THAT(shim.Drain(),
                ElementsAre(Request{0x01020018, 1, 0, 0, 0, 1, 0, 0}, Request{0x01020018, 1, 0, 0, 0, 1, 27, 0},
                            Request{0x01020019, 0, 8, 6}, Request{0x0102001A, 0}));
    EXPECT_THAT(other.Drain(), IsEmpty());

    Dispatch(MakeToken(kTokenScopeStopped));
    // The two metric requests of the start again, with the 1 turned into 0. As no trace is left,
    // they go to both shims, although process 8 has not been traced yet.
    const auto removals =
        ElementsAre(Request{0x01020018, 1, 0, 0, 0, 0, 0, 0}, Request{0x01020018, 1, 0, 0, 0, 0, 27, 0});
    EXPECT_THAT(shim.Drain(), removals);
    EXPECT_THAT(other.Drain(), removals);
    EXPECT_THAT(events.Take(), Contains("finished 7"));
    EXPECT_THAT(log->Lines(), HasMessage("[pid:7] Moving captureBufferState from FILLING (1) to CAPTURED (2)."));

    // Until its shim's next frame the other's session has yet to start, and would not without its metrics.
    connection.StartCapture(8, kCaptureScopeTrace, 6, false);
    // Two metric requests and the start. When process 7 then confirms once more, only its own
    // metrics are removed and the trace of process 8 keeps those it needs.
    ASSERT_THAT(other.Drain(), SizeIs(3));
    Dispatch(MakeToken(kTokenScopeStopped));
    EXPECT_THAT(shim.Drain(), removals);
    EXPECT_THAT(other.Drain(), IsEmpty());
}

// An idle application has yet to confirm one trace's stop when the next is started.
TEST_F(Requests, ALateConfirmationLeavesTheNextTraceRunning)
{
    connection.StartCapture(kPid, kCaptureScopeTrace, kScopeModeRenderingStages, false);
    connection.StopCapture(kPid);
    connection.StartCapture(kPid, kCaptureScopeTrace, kScopeModeRenderingStages, false);
    // Empties the queue, so the check after the confirmation sees only the host's reaction to it.
    ASSERT_THAT(shim.Drain(), Not(IsEmpty()));
    // This confirms the first stop. The second trace is already filling, so it must neither send
    // removals nor change the state; only the confirmation that follows the second stop does both.
    Dispatch(MakeToken(kTokenScopeStopped));
    EXPECT_THAT(shim.Drain(), IsEmpty()) << "the metrics were switched off";
    EXPECT_EQ(record.captureBufferState, CaptureBufferState::Filling);

    connection.StopCapture(kPid);
    ASSERT_THAT(shim.Drain(), Not(IsEmpty()));
    Dispatch(MakeToken(kTokenScopeStopped));
    EXPECT_THAT(shim.Drain(), Not(IsEmpty()));
    EXPECT_EQ(record.captureBufferState, CaptureBufferState::Captured);
}

// A host that crashed left its trace running, and the application sends it to the next host.
TEST_F(Requests, AnotherHostsTraceIsStoppedOnceAndNoneOfItIsKept)
{
    const ByteVector buffer = ScopeBufferToken(1, ScopeStreamBuilder().Bytes());
    const Request stop = {kTokenScopeStop, 0};
    const auto removals =
        ElementsAre(Request{0x01020018, 1, 0, 0, 0, 0, 0, 0}, Request{0x01020018, 1, 0, 0, 0, 0, 27, 0});
    // Swaps out what is stored for the process and returns its size, so a second call reports only
    // what came in since.
    const auto kept = [&] {
        CapturedBuffer batch;
        connection.SwapCaptureBuffer(kPid, &batch);
        return batch.size;
    };

    // This host has started no trace, so the first buffer is answered with a stop. The second
    // arrives before the confirmation and must not cause another.
    Dispatch(buffer);
    Dispatch(buffer);
    EXPECT_THAT(shim.Drain(), ElementsAre(stop));
    EXPECT_EQ(kept(), 0U);
    Dispatch(MakeToken(kTokenScopeStopped));
    EXPECT_THAT(shim.Drain(), removals);

    // Its own trace keeps all, up to the confirmation of its stop.
    StartTrace();
    Dispatch(buffer);
    connection.StopCapture(kPid);
    Dispatch(buffer);
    ASSERT_THAT(shim.Drain(), Contains(stop));
    Dispatch(MakeToken(kTokenScopeStopped));
    EXPECT_THAT(shim.Drain(), removals);
    // One buffer came before the stop and one after it, and both follow a single capture header.
    // Once the stop is confirmed, the next buffer counts as another host's again and is answered
    // with a new stop.
    EXPECT_EQ(kept(), sizeof(CaptureHeader) + 2 * buffer.size());
    Dispatch(buffer);
    EXPECT_THAT(shim.Drain(), ElementsAre(stop));
    EXPECT_EQ(kept(), 0U);
}

// The stop of the other host's trace is confirmed only after this host has started its own.
TEST_F(Requests, TheLateConfirmationOfAnotherHostsTraceLeavesThisHostsTraceRunning)
{
    const ByteVector buffer = ScopeBufferToken(1, ScopeStreamBuilder().Bytes());
    // Nothing has been started yet, so this buffer is answered with a stop, whose confirmation is
    // still due when StartTrace runs.
    Dispatch(buffer);
    StartTrace();
    shim.Drain();
    Dispatch(MakeToken(kTokenScopeStopped));
    Dispatch(buffer);
    EXPECT_THAT(shim.Drain(), IsEmpty()) << "the metrics were switched off, or the trace stopped";
    // A "finished 7" here would mean that the late confirmation had ended this host's trace.
    EXPECT_THAT(events.Take(), ElementsAre("buffer 7"));
    EXPECT_EQ(record.captureBufferState, CaptureBufferState::Filling);
}

TEST_F(Requests, ASnapshotGoesToTheBusiestContextAndASettingToEach)
{
    // Context 4 reports 2 draws and the others 1, so the snapshot picks 4. The setting further
    // down is sent once to each of the three.
    for (const uint32_t id : {3, 4, 5})
        Dispatch(MakeToken(kTokenContextActivity, id, BytesOf(ContextActivity{.drawCount = id == 4 ? 2U : 1U})));

    connection.StartCapture(kPid, kCaptureSnapshot, 0, true);
    connection.StopCapture(kPid);
    EXPECT_THAT(shim.Drain(),
                ElementsAre(Request{0x04020040, 4}, Request{0x04020003, 4, 1}, Request{0x0902000B, 4, 12, 1, 1},
                            Request{0x01020006, kPid, 12, 1, 1}, Request{0x0102000E, 0, 0, 0}, Request{0x0102000F, 0}));
    EXPECT_THAT(log->Lines(), HasMessage("Choosing 4, higher activity count)"));

    connection.EnableOverrideSettings(kPid, 0x55, BytesOf(uint32_t{9}));
    EXPECT_THAT(shim.Drain(), ElementsAre(Request{0x55, 3, 9}, Request{0x55, 4, 9}, Request{0x55, 5, 9}));
}

TEST_F(Requests, ForAnUnknownOrVanishedProcessComeToNothing)
{
    connection.StartCapture(8, kCaptureScopeTrace, 6, false);
    connection.EnableOverrideSettings(8, 0x55, {});
    connection.EnablePeriodicMetrics(8, true);
    EXPECT_THAT(shim.Drain(), IsEmpty());
    EXPECT_THAT(log->Lines(),
                HasMessage("Cannot start a capture for process id 8 as there is no connection to that process."));
    EXPECT_THAT(log->Lines(), HasMessage("EnableOverrideSettings[Missing AppData]"));

    // With the other end closed, a send has to report the failure through its result.
    shim.Close();
    EXPECT_FALSE(ShimConnection::SendToken(record, 0, kTokenIdentify));
}

// In both swap cases the chosen context's frames equal its swaps (2 = 2 + 0 and 3 = 1 + 2), and it
// wins against 9 frames. Where neither context's frames match its swaps (9 against 1, 8 against
// 5), the 9 frames beat the 8, whatever the swaps and draws.
TEST(SnapshotContextChoice, WeighsSwapsThenFramesThenDrawsThenAge)
{
    // {draws, window swaps, offscreen swaps, time, frames}
    const struct
    {
        const char* what;
        // Age overrides activity only past a limit: a context 3,000,000 behind the newest still
        // wins by its 9 frames, but one 3,000,001 behind loses. The last case swaps the ids to
        // show that their order plays no part in this.
        ContextActivityMap contexts;
        // 0 means that no context was chosen, and a context with id 0 is passed over. Between
        // equals the lower id wins.
        uint32_t chosen;
    } cases[] = {
        {"none", {}, 0},
        {"equal", {{1, {5, 1, 0, 9, 1}}, {2, {5, 1, 0, 9, 1}}}, 1},
        {"id 0 is none", {{0, {9, 9, 0, 9, 9}}, {2, {}}}, 2},
        {"window swaps", {{1, {9, 1, 8, 9, 9}}, {2, {1, 2, 0, 9, 2}}}, 2},
        {"offscreen swaps", {{1, {9, 1, 1, 9, 9}}, {2, {1, 1, 2, 9, 3}}}, 2},
        {"swaps are not the delimiter", {{1, {1, 1, 0, 9, 9}}, {2, {9, 5, 0, 9, 8}}}, 1},
        {"slightly newer", {{1, {1, 0, 0, 9, 1}}, {2, {1, 0, 0, 10, 1}}}, 2},
        {"busier but stale", {{1, {1, 0, 0, 3'000'001, 1}}, {2, {9, 0, 0, 0, 9}}}, 1},
        {"busier, just recent enough", {{1, {1, 0, 0, 3'000'000, 1}}, {2, {9, 0, 0, 0, 9}}}, 2},
        {"idler but much newer", {{1, {9, 0, 0, 0, 9}}, {2, {1, 0, 0, 3'000'001, 1}}}, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseSnapshotContext(c.contexts, false), c.chosen) << c.what;
}

}  // namespace
