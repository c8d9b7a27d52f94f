#include "protocol/Endpoints.h"
#include "shim/runtime/server/Listener.h"
#include "shim/runtime/server/ServerThread.h"
#include "shim/runtime/state/ProfilerShimState.h"
#include "shim/runtime/state/ShimLock.h"
#include "shim/runtime/transport/TokenSender.h"
#include "tests/shim/support/ShimTest.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ZyvTest
{
namespace
{

using namespace ZyvStream;
using ZyvShim::SendResult;

using Server = ShimTest;

// Bytes put together by hand, so that the records of protocol/ are checked too.
struct Wire
{
    std::vector<uint8_t> bytes;

    Wire& Words(std::initializer_list<uint32_t> words)
    {
        for (const uint32_t word : words)
            bytes.insert(bytes.end(), BytesOf(word).begin(), BytesOf(word).end());
        return *this;
    }

    Wire& Text(std::string text, size_t size)
    {
        text.resize(size);
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }

    Wire& Token(uint32_t sequence, uint32_t id, uint32_t length, uint32_t argument)
    {
        return Words({0xABCD0001, sequence, 12 + length, id, length, argument});
    }
};

std::vector<uint8_t> BytesOnTheWire(const std::vector<Token>& tokens)
{
    std::vector<uint8_t> bytes;
    for (const Token& token : tokens)
    {
        for (const Bytes piece : {BytesOf(token.frame), BytesOf(token.header), Bytes(token.payload)})
            bytes.insert(bytes.end(), piece.begin(), piece.end());
    }
    return bytes;
}

TEST_F(Server, TheHandshakeIsExactByteForByte)
{
    StartApplication();
    driver.Draw();
    driver.Swap();
    const std::vector<Token> handshake = TestHost(ConnectOverTcp()).Sync();
    ASSERT_EQ(handshake.size(), 8U);

    const uint32_t pid = getpid();
    const uint32_t id = IdOf(context);
    const uint32_t high = ToWord(context) >> 32;
    const auto report = handshake[6].As<ContextActivity>();
    EXPECT_NEAR(report.time / 1e6, time(nullptr), 60);

    Wire wire;
    wire.Token(0, 0x01010003, 132, pid).Text("shim_test", 128).Words({pid});
    wire.Token(1, 0x09010002, 16, pid).Words({0x09010001, 1, 0x09020001, 1});
    wire.Token(2, 0x09010003, 260, pid).Words({pid}).Text("shim_test", 128).Text(FakeDriver::kRenderer, 128);
    wire.Token(3, 0x09010005, 36, pid).Words({0x09020004, 0x09020005, 0x09020006, 0x0902000E, 0x0902000F});
    wire.Words({0x09020010, 0x09020011, 0x09020012, 0x09020013});
    wire.Token(4, 0x02010003, 392, 1).Words({1, pid}).Text("Torvane Technologies Inc", 128).Text("1.5", 128);
    wire.Text("WYX with Profiler shim layer", 128);
    wire.Token(5, 0x04010003, 2592, id).Words({id, pid}).Text("", 2560);
    wire.Words({static_cast<uint32_t>(gettid()), id, 0, 0, id, high});
    wire.Token(6, 0x04010009, 56, id).Words({56, 0, 1, 0, 1, 0});
    wire.Words({static_cast<uint32_t>(report.time), static_cast<uint32_t>(report.time >> 32), 1, 0, id, high, 0, 0});
    wire.Token(7, 0x0902000D, 4, pid).Words({1});
    EXPECT_EQ(BytesOnTheWire(handshake), wire.bytes);
}

TEST_F(Server, TheHandshakeNamesTheDisplaysVendorOnceThereIsOne)
{
    driver.On<Entry::eglQueryString>([](EGLDisplay, EGLint name) { return name == EGL_VENDOR ? "Acme" : nullptr; });
    StartApplication();
    driver.MakeCurrent(context);

    const auto info = TestHost(ConnectOverTcp()).Sync().at(4).As<GLInfo>();
    EXPECT_STREQ(info.vendor, "Acme");
    EXPECT_STREQ(info.version, "1.5");
}

TEST_F(Server, ABrokenHostIsDroppedAndTheNextIsServed)
{
    const struct
    {
        const char* what;
        Wire sent;
        bool hostCloses;
    } cases[] = {
        {"a bad family", Wire().Words({0x03020002, 0, 0}), false},
        {"an absurd length", Wire().Words({kTokenOverrideRequest, 0xFFFFFFFF, 0}), false},
        {"a cut-off header", Wire().Words({kTokenIdentify}), true},
        {"a cut-off payload", Wire().Words({kTokenSkipSwaps, 8, 0, 1}), true},
    };
    StartApplication();
    for (const auto& broken : cases)
    {
        SCOPED_TRACE(broken.what);
        TestHost rude;
        rude.SendRaw(broken.sent.bytes);
        if (broken.hostCloses)
            rude.Vanish();
        ASSERT_TRUE(rude.WaitForClose());

        driver.ClearCalls();
        driver.Swap();
        driver.Swap();
        EXPECT_EQ(driver.Count(Entry::eglSwapBuffers), 2U);
    }

    // The frames are numbered on across hosts.
    EXPECT_GE(TestHost(ConnectOverTcp()).Sync().front().frame.sequence, std::size(cases) * 8);
}

TEST_F(Server, ASecondHostIsRefusedUntilTheFirstHasGone)
{
    const auto connectOnce = [] {
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(kServerPort);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool connected = connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        close(descriptor);
        return connected;
    };
    StartApplication();
    ConnectHost();
    EXPECT_FALSE(connectOnce());
    host->Vanish();
    ConnectHost();
    EXPECT_FALSE(connectOnce());
}

// As a host retries while the shim serves another: a connection that was waiting when that one was accepted is
// hung up on.
bool AHostCompletesItsHandshake()
{
    return WaitFor([] {
        try
        {
            return !TestHost(ConnectOverTcp()).Sync().empty();
        }
        catch (const std::runtime_error&)
        {
            return false;
        }
    });
}

TEST_F(Server, AConnectionWithoutAWholeFirstCommandGivesWayToTheNextHost)
{
    const struct
    {
        const char* what;
        Wire sent;
        bool trickles;  // then sends a byte of the payload ten times a second
    } cases[] = {
        {"nothing", Wire(), false},
        {"half a header", Wire().Words({kTokenIdentify}).Text("", 2), false},
        {"half a payload", Wire().Words({kTokenSkipSwaps, 8, 0, 1}), false},
        {"a payload that trickles in", Wire().Words({kTokenSkipSwaps, 4096, 0}), true},
    };
    StartApplication();
    for (const auto& slow : cases)
    {
        SCOPED_TRACE(slow.what);
        const int socket = ConnectOverTcp();
        TestHost stuck(socket);
        stuck.SendRaw(slow.sent.bytes);
        const std::jthread trickle([&](const std::stop_token& stop) {
            const uint8_t byte = 0;
            while (slow.trickles && !stop.stop_requested() && send(socket, &byte, 1, MSG_NOSIGNAL) == 1)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        });
        EXPECT_TRUE(AHostCompletesItsHandshake());
        EXPECT_TRUE(stuck.WaitForClose());
    }
}

TEST_F(Server, AHostThatHasSentACommandMayStaySilent)
{
    StartApplication();
    TestHost quiet;
    // Nothing to wait for: the connection has to outlast the time that a first command is given.
    std::this_thread::sleep_for(ZyvShim::kFirstCommandPatience + std::chrono::seconds(2));
    EXPECT_THAT(quiet.Sync(), testing::SizeIs(8));
}

TEST_F(Server, AWordBeyondThePayloadReadsAsZeroNotAsTheLastCommand)
{
    StartApplication();
    ConnectHost();
    host->Send(0x08000001, 0, std::vector<uint8_t>(10'000, 0x77));
    host->Command(kTokenSetSamplePeriod, 0, std::vector<uint8_t>(7, 0x55));
    EXPECT_EQ(ZyvShim::GetProfilerShimState().samplePeriodMs, 0U);

    host->Set(kTokenSetFrameDelimiters, kFrameKindFlush);
    host->Command(kTokenSetFrameDelimiters);
    EXPECT_EQ(ZyvShim::GetProfilerShimState().frameDelimiterMask, kFrameKindSwapBuffers);
}

TEST_F(Server, UnknownCommandsAreLoggedByFamilyAndKeepTheConnection)
{
    StartApplication();
    ConnectHost();
    testing::internal::CaptureStderr();
    for (const uint32_t id : {0x0102000EU, 0x0402FFFFU, 0x0102001DU, 0x04020001U, 0x0202FFFFU, 0x20000000U})
        host->Command(id);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "I/VelmarGLES-0: Unhandled ZYVGC token: 0x102000e\nI/VelmarGLES-0: Unhandled GL2 token: 0x402ffff\n");
}

TEST_F(Server, ACaptureWithoutATargetIsRefused)
{
    StartApplication();
    ConnectHost();
    host->Send(kTokenSelectCaptureContext, IdOf(context));
    host->Send(kTokenStartCapture, 0, BytesOf(StartCaptureCommand()));
    EXPECT_EQ(host->Take(kTokenCaptureRefused).header.argument, IdOf(context));
    EXPECT_EQ(host->Take(kTokenNoCapture).header.argument, IdOf(context));
}

TEST_F(Server, EachSessionIsAnnouncedAtItsFirstFrameEnd)
{
    StartApplication();
    ConnectHost();
    for (int session = 0; session < 2; ++session)
    {
        driver.Swap();
        driver.Swap();
        const std::vector<Token> notices = host->TakeAll(kTokenSessionReset);
        ASSERT_EQ(notices.size(), 1U);
        EXPECT_EQ(notices[0].header.argument, static_cast<uint32_t>(getpid()));
        host->Command(kTokenSessionReset);
    }
}

TEST_F(Server, ARefusedSendUsesNoSequenceNumberAndThreadsNeverInterleave)
{
    constexpr uint32_t kTokensEach = 100;
    const std::vector<uint8_t> payload(70'000, 0x5A);
    StartApplication();
    EXPECT_EQ(ZyvShim::SendToken(kTokenFileChunk, 0), SendResult::NotConnected);
    ConnectHost();
    const uint32_t next = host->Sync().back().frame.sequence + 1;
    EXPECT_EQ(ZyvShim::SendTokenToHost({kTokenFileChunk, 8, 0}, BytesOf(next), {}), SendResult::LengthMismatch);

    const auto send = [&] {
        for (uint32_t i = 0; i < kTokensEach; ++i)
            EXPECT_EQ(ZyvShim::SendToken(kTokenFileChunk, 0, {}, payload), SendResult::Sent);
    };
    std::jthread other(send);
    send();
    for (uint32_t i = 0; i < 2 * kTokensEach; ++i)
    {
        const Token token = host->Take(kTokenFileChunk);
        ASSERT_EQ(token.frame.sequence, next + i);
        ASSERT_EQ(token.payload, payload);
    }
}

TEST_F(Server, AHostThatStopsReadingIsDroppedRatherThanWaitedFor)
{
    StartApplication();
    const int deaf = ConnectOverTcp();
    const std::vector<uint8_t> ignored = Wire().Words({0x08000001, 0, 0}).bytes;  // a first command, unanswered
    ASSERT_EQ(send(deaf, ignored.data(), ignored.size(), MSG_NOSIGNAL), std::ssize(ignored));
    const std::vector<uint8_t> payload(1 << 20);
    uint32_t numbered = 0;
    EXPECT_TRUE(WaitFor([&] {
        const SendResult result = ZyvShim::SendToken(kTokenFileChunk, 0, payload);
        numbered += result != SendResult::NotConnected ? 1 : 0;
        return result == SendResult::ShortWrite;
    }));

    // The frame that was cut off keeps its number.
    EXPECT_EQ(TestHost(ConnectOverTcp()).Sync().front().frame.sequence, numbered);
    close(deaf);
}

TEST(LocalSocket, OnlyOurOwnProcessIsAccepted)
{
    // The stranger is forked before there is a second thread. It leaves with 0 once it has been hung up on.
    const pid_t ours = getpid();
    const pid_t stranger = fork();
    if (stranger == 0)
    {
        char byte = 0;
        _exit(static_cast<int>(read(ConnectLocally(ours), &byte, 1)));
    }

    std::optional<ZyvShim::ShimSocket> accepted;
    ZyvShim::Relaxed<bool> running = true;
    std::jthread server([&] {
        ZyvShim::ShimSocket listener(ZyvShim::SocketKind::Local);
        ASSERT_TRUE(ZyvShim::OpenServerSocket(listener));
        if (std::optional<ZyvShim::ShimSocket> peer = ZyvShim::AcceptOneHost(std::move(listener), running))
            accepted.emplace(std::move(*peer));
    });

    int status = -1;
    EXPECT_TRUE(WaitFor([&] { return waitpid(stranger, &status, WNOHANG) == stranger; }));
    EXPECT_EQ(status, 0);

    const ZyvShim::ShimSocket own(ZyvShim::SocketKind::Local, ConnectLocally(ours));
    running = own.descriptor >= 0;
    server.join();
    EXPECT_TRUE(accepted.has_value());
}

// Another process's shim that holds the port, answers as that process and goes, after which nothing listens.
TEST(TestHostOfTheShimTests, FailsItsTestWhenItsShimDoesNotListenOnceAStrangerHasGone)
{
    const int listener = ListenOnTheShimsPort();
    ASSERT_GE(listener, 0);
    std::jthread stranger([listener] {
        const int peer = accept(listener, nullptr, nullptr);
        close(listener);
        ZYVSTREAMHeader request = {};
        recv(peer, &request, sizeof(request), MSG_WAITALL);
        const auto elsewhere = static_cast<uint32_t>(getpid()) + 1;
        const std::vector<uint8_t> handshake =
            Wire().Token(0, kTokenProcessName, 0, elsewhere).Token(1, kTokenSnapshotSupport, 0, elsewhere).bytes;
        send(peer, handshake.data(), handshake.size(), MSG_NOSIGNAL);
        close(peer);
    });

    // Thrown out of the constructor, the failure is the test's: the program goes on.
    EXPECT_THAT([] { TestHost(std::chrono::seconds(1)); },
                testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr("the shim does not listen")));
}

}  // namespace
}  // namespace ZyvTest
