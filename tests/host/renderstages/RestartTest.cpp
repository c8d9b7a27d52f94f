// A trace is started again when an idle application has yet to confirm the last one's stop. The test is the shim.
#include "host/collector/connection/ShimConnection.h"
#include "protocol/Tokens.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ZyvProfiler
{
namespace
{

using namespace ZyvStream;

TEST(Restart, ALateConfirmationLeavesTheNextTraceRunning)
{
    constexpr uint32_t kPid = 4321;
    constexpr uint32_t kRenderingStages = 6;
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    ShimConnection host(nullptr, nullptr, ShimConnection::Transport::None);
    ConnectionRecord& record = host.CreateConnectionRecord(ends[0]);
    // Reading takes the bytes off the socket, so a later call tells of newer requests. With
    // nothing waiting, recv returns -1 at once instead of blocking.
    const auto hostHasSent = [&] {
        char requests[4096];
        return recv(ends[1], requests, sizeof(requests), MSG_DONTWAIT) > 0;
    };

    const struct
    {
        ZYVSTREAMHeader header{kTokenProcessInfo, sizeof(ProcessIdentification)};
        ProcessIdentification process{kPid};
    } identification;
    const ZYVSTREAMHeader confirmation{kTokenScopeStopped, 0, kScopeStoppedArgument};
    host.DispatchToken(record, BytesOf(identification));

    host.StartCapture(kPid, kCaptureScopeTrace, kRenderingStages, false);
    host.StopCapture(kPid);
    // This start comes while the first stop is unconfirmed, so a confirmation is still owed when
    // the second capture begins.
    host.StartCapture(kPid, kCaptureScopeTrace, kRenderingStages, false);
    // Also empties the socket, so that the check after the confirmation sees only what the
    // confirmation causes.
    ASSERT_TRUE(hostHasSent());
    host.DispatchToken(record, BytesOf(confirmation));
    EXPECT_FALSE(hostHasSent()) << "the metrics were switched off";
    EXPECT_EQ(record.captureBufferState, CaptureBufferState::Filling);

    // This stop belongs to the running capture, so the same confirmation now has the opposite
    // effect: the host sends a request and the state becomes Captured.
    host.StopCapture(kPid);
    ASSERT_TRUE(hostHasSent());
    host.DispatchToken(record, BytesOf(confirmation));
    EXPECT_TRUE(hostHasSent());
    EXPECT_EQ(record.captureBufferState, CaptureBufferState::Captured);
    close(ends[1]);
}

}  // namespace
}  // namespace ZyvProfiler
