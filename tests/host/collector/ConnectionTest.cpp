// The manager with its threads, against peers that behave and peers that do not.
#include "host/collector/connection/ShimConnection.h"
#include "tests/host/collector/EventRecorder.h"
#include "tests/host/collector/FakeShim.h"
#include "tests/host/collector/LogMatchers.h"
#include "tests/host/scope/ScopeStreamBuilder.h"

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <future>

using namespace ZyvProfiler;
using namespace ZyvStream;
using namespace ZyvTest;
using namespace testing;

namespace
{

class Connection : public Test
{
protected:
    // Starts a manager, plays the process it connects to and returns once the host has announced
    // pid 7. The announcement is taken out of the recorder, so a test sees only what follows. A
    // second call destroys the previous manager first, as emplace does, which lets tests call this
    // in a loop.
    FakeShim ConnectLocal()
    {
        connection.emplace(&events, nullptr, /*localMode=*/true);
        FakeShim shim = FakeShim::AcceptLocal();
        shim.Identify(7, "app");
        EXPECT_TRUE(events.WaitForEvent("connected 7 app Renderer"));
        events.Take();
        return shim;
    }

    // The manager tells whether it knows a pid only in its log.
    bool Knows(uint32_t pid)
    {
        // The fresh recorder replaces the fixture's log, so lines logged earlier can no longer be
        // checked through it after this call.
        log = LogRecorder::Install(CoreUtils::LogLevel::Warning);
        connection->EnableOverrideSettings(pid, 0, {});
        return !Value(log->Lines(), HasMessage("EnableOverrideSettings[Missing AppData]"));
    }

    // Members are destroyed in reverse order. The connection holds a pointer to the recorder and
    // has threads that may still report, so it is declared last and goes first.
    std::shared_ptr<LogRecorder> log = LogRecorder::Install();
    EventRecorder events;
    std::optional<ShimConnection> connection;
};

ByteVector Capability(uint32_t id)
{
    return MakeToken(kTokenCapabilities, 0, BytesOf(id));
}

TEST_F(Connection, DispatchesTokensInOrderHoweverTheyAreFramed)
{
    FakeShim shim = ConnectLocal();
    const ByteVector tokens = Join({Capability(1), Capability(2), Capability(3)});
    const Bytes all = tokens;
    // Three tokens are spread over two frames with an empty one between them, and each byte is
    // sent by itself. Neither the end of a read nor the end of a frame may be taken for the end of
    // a token.
    for (const uint8_t byte : Join({MakeFrame(all.first(37)), MakeFrame({}), MakeFrame(all.subspan(37))}))
        shim.SendRaw({&byte, 1});
    shim.Close();

    ASSERT_TRUE(events.WaitForEvent("disconnected 7"));
    EXPECT_THAT(events.Take(), ElementsAre("capability 7 1", "capability 7 2", "capability 7 3", "disconnected 7"));
    EXPECT_THAT(log->Lines(),
                HasMessage("[pid:7] Moving wyxConnectionState from WYXReady (2) to WYXDisconnected (0)."));
}

TEST_F(Connection, EndsWhenThePeerBreaksTheFraming)
{
    const std::string badData = "[pid:7] Error getting ZYVSTREAMBuffer data. Terminating the process connection.";
    // A wrong magic has a message of its own. The other two cases share this one: a byte count
    // above 2^31, and a well-formed frame whose fault lies in the token header inside it.
    const struct
    {
        ByteVector bytes;
        std::string message;
    } cases[] = {
        {Join({BytesOf(ZYVSTREAMBuffer{.magic = 1})}),
         "[pid:7] Invalid buffer received. Terminating the process connection."},
        {Join({BytesOf(ZYVSTREAMBuffer{.byteCount = 0x80000001})}), badData},
        {MakeFrame(BytesOf(ZYVSTREAMHeader{kTokenCapabilities, 0xFFFFFFF4, 0})), badData},
    };
    for (const auto& c : cases)
    {
        log = LogRecorder::Install();
        const FakeShim shim = ConnectLocal();
        shim.SendRaw(c.bytes);
        // The shim keeps its own end open here, so the hang-up can only come from the host.
        EXPECT_TRUE(shim.WaitForHangUp());
        EXPECT_TRUE(events.WaitForEvent("disconnected 7"));
        EXPECT_THAT(log->Lines(), HasMessage(c.message));
    }
}

TEST_F(Connection, APeerThatStallsInMidFrameDoesNotHoldUpTheTeardown)
{
    const ByteVector frame = MakeFrame(Capability(2));
    for (const size_t sent : {5, 20})
    {
        const FakeShim shim = ConnectLocal();
        shim.SendRaw(Join({MakeFrame(Capability(1)), Bytes(frame).first(sent)}));
        // Once the first token is reported, the host has dealt with the whole frame, and what is
        // left for it is the 5 or 20 bytes of an unfinished one. The reset below must return
        // although the rest never comes.
        ASSERT_TRUE(events.WaitForEvent("capability 7 1"));
        connection.reset();
        EXPECT_TRUE(shim.WaitForHangUp());
    }
}

TEST_F(Connection, APeerThatNeverReadsDoesNotBlockTheHost)
{
    const FakeShim shim = ConnectLocal();
    // Each confirmation makes the host send two requests, and far fewer fill the socket.
    ByteVector flood;
    const ByteVector confirmation = MakeToken(kTokenScopeStopped);
    for (int count = 0; count < 8000; ++count)
        std::copy(confirmation.begin(), confirmation.end(), std::back_inserter(flood));
    // The capability stands behind all 8000 confirmations. A host stuck in writing its 16000
    // requests would stop reading and never report it.
    shim.Send(Join({flood, Capability(1)}));
    EXPECT_TRUE(events.WaitForEvent("capability 7 1"));
}

TEST(PeerSocket, AReadThatKeepsFailingEndsWhenToldToStop)
{
    // Receiving on a stream socket that was never connected fails at once, without waiting. That
    // the read still runs after 50 ms shows that it retries, and then only the stop flag can end
    // it.
    const int neverConnected = socket(AF_UNIX, SOCK_STREAM, 0);
    std::atomic<bool> stop{false};
    uint8_t byte = 0;
    std::future<bool> read = std::async(std::launch::async, [&] {
        return ReceiveAll(neverConnected, {&byte, 1}, stop);
    });
    EXPECT_EQ(read.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    stop = true;
    EXPECT_FALSE(read.get());
    close(neverConnected);
}

TEST_F(Connection, InLocalModeRefusesAnotherProcessThatHasTakenItsName)
{
    // The fork comes before the manager starts its threads. The child listens under the name made
    // from its parent's pid and exits with 0 only if a host connected and hung up without sending
    // a request.
    const pid_t impostor = fork();
    if (impostor == 0)
        _exit(FakeShim::AcceptLocal(getppid()).Receive().empty() && !HasFailure() ? 0 : 1);

    connection.emplace(&events, nullptr, /*localMode=*/true);
    int status = -1;
    // The name is free again only when the child has gone, so this wait must come before the test
    // listens under it.
    waitpid(impostor, &status, 0);
    EXPECT_EQ(status, 0);

    FakeShim::AcceptLocal().Identify(7, "app");
    EXPECT_TRUE(events.WaitForEvent("connected 7 app Renderer"));
}

TEST_F(Connection, GivesUpOnASilentPeerAndTriesAgain)
{
    // There is no listener in this test, so the log and the pid lookup are the only signs of what
    // the manager does.
    connection.emplace(nullptr, nullptr, /*localMode=*/true);
    // The temporary shim lives to the end of the statement and never answers, so the host has to
    // be the one that hangs up.
    EXPECT_TRUE(FakeShim::AcceptLocal().WaitForHangUp());
    EXPECT_THAT(log->Lines(),
                HasMessage("The process failed to respond to our connection request. Terminating the connection."));

    const FakeShim shim = FakeShim::AcceptLocal();
    shim.Identify(7, "app");
    EXPECT_TRUE(WaitFor([&] { return Knows(7); }));
}

TEST_F(Connection, ADeadConnectionIsForgottenUnderEveryPidButOneThatHasReconnected)
{
    connection.emplace(&events, nullptr, /*localMode=*/false);
    // One connection identifies itself under three pids in turn, and the host keeps all of them. A
    // second connection then takes over pid 7, so the end of the first may remove only 5 and 6.
    FakeShim old = FakeShim::AcceptTcp();
    old.Identify(5, "app");
    old.Send(IdentificationToken(6, "app"));
    old.Send(IdentificationToken(7, "app"));
    ASSERT_TRUE(events.WaitForEvent("connected 7 app Renderer"));
    const FakeShim current = FakeShim::AcceptTcp();
    current.Identify(7, "reconnected");
    ASSERT_TRUE(events.WaitForEvent("connected 7 reconnected Renderer"));

    events.Take();
    old.Close();
    EXPECT_TRUE(WaitFor([&] { return !Knows(5) && !Knows(6); }));
    EXPECT_THAT(events.Take(), UnorderedElementsAre("disconnected 5", "disconnected 6"));
    // A command for pid 7 has to reach the newer connection, which shows that its entry survived
    // the removal of the older one.
    connection->EnablePeriodicMetrics(7, false);
    EXPECT_EQ(current.Receive(), (Request{kTokenMetricsOff, 0}));
}

// As when the shim has let go of a host that took too long to read. The shim ended the trace as the connection broke.
// The process may have renamed itself meanwhile, or be a new one that has the pid of the traced one: the host, which
// cannot tell which, takes either for the traced one.
class Reconnection : public Connection, public WithParamInterface<const char*>
{
};
INSTANTIATE_TEST_SUITE_P(, Reconnection, Values("app", "renamed"));

TEST_P(Reconnection, OfAProcessInMidTraceTracesItAgainAndSendsItTheStop)
{
    connection.emplace(&events, nullptr, /*localMode=*/false);
    {
        const FakeShim first = FakeShim::AcceptTcp();
        first.Identify(7, "app");
        ASSERT_TRUE(events.WaitForEvent("connected 7 app Renderer"));
        connection->StartCapture(7, kCaptureScopeTrace, kScopeModeRenderingStages, false);
        ASSERT_EQ(first.ReceiveUntil(kTokenScopeStart), (Request{kTokenScopeStart, 0, 8, kScopeModeRenderingStages}));
    }
    // The first shim closed its socket at the end of the block above, with the trace still
    // running. Waiting here makes sure that the host has noticed before the process comes back.
    ASSERT_TRUE(events.WaitForEvent("disconnected 7"));

    const FakeShim again = FakeShim::AcceptTcp();
    again.Identify(7, GetParam());
    // The test starts no second capture: the manager itself has to repeat the start, with the same
    // mode, on the new connection.
    EXPECT_EQ(again.ReceiveUntil(kTokenScopeStart), (Request{kTokenScopeStart, 0, 8, kScopeModeRenderingStages}));
    again.Send(ScopeBufferToken(1, ScopeStreamBuilder().Bytes()));
    EXPECT_TRUE(events.WaitForEvent("buffer 7"));
    connection->StopCapture(7);
    // This reads the very next request and skips none, so the stop must follow the repeated start
    // directly.
    EXPECT_EQ(again.Receive(), (Request{kTokenScopeStop, 0}));
}

}  // namespace
