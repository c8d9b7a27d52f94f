// A host that outlives the applications it traces, one after another.
#include "host/collector/connection/ShimConnection.h"
#include "tests/host/collector/Applications.h"
#include "tests/host/collector/BurstScene.h"
#include "tests/host/collector/LogMatchers.h"

#include <filesystem>
#include <fstream>
#include <future>

using namespace ZyvProfiler;
using namespace ZyvTest;
using namespace testing;

namespace
{

constexpr int kKilledApplications = 6;
// Far less than the stacks of the threads that would be left unjoined, one for each application.
constexpr long kAllowedGrowthKiB = 20 << 10;

// What this process has mapped, and how many threads it runs.
struct Footprint
{
    long virtualKiB = 0;
    long threads = 0;
};

Footprint FootprintOfThisProcess()
{
    Footprint footprint;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
    {
        if (line.starts_with("VmSize:"))
            footprint.virtualKiB = std::stol(line.substr(line.find_first_not_of(" \t", 7)));
    }
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    footprint.threads = std::distance(begin(tasks), end(tasks));
    return footprint;
}

class LongRunningHost : public Test
{
protected:
    // Leaves the batch held, as a processing pass does while it reads it.
    void TraceUntilDelivered(const BurstScene& scene, CapturedBuffer& batch)
    {
        const auto pid = static_cast<uint32_t>(scene.Pid());
        ASSERT_TRUE(WaitFor([&] { return applications.IsConnected(pid); })) << scene.Output();
        connection.StartCapture(pid, kCaptureScopeTrace, ZyvStream::kScopeModeRenderingStages, false);
        ASSERT_TRUE(WaitFor([&] {
            connection.SwapCaptureBuffer(pid, &batch);
            return batch.size > sizeof(CaptureHeader);
        })) << scene.Output();
        EXPECT_EQ(ZyvStream::ByteReader({batch.data, batch.size}).Read<CaptureHeader>()->pid, pid);
    }

    // From another thread: the holder of a batch must not ask for the lock that it holds.
    ShimConnection::Holdings Held()
    {
        return std::async(std::launch::async, [this] { return connection.Held(); }).get();
    }

    std::shared_ptr<LogRecorder> log = LogRecorder::Install(CoreUtils::LogLevel::Warning);
    Applications applications;
    ShimConnection connection{&applications, nullptr, /*localMode=*/false};
};

TEST_F(LongRunningHost, LetsGoOfEveryApplicationThatWasKilledInMidTraceOnceItsDataHaveBeenTaken)
{
    const Footprint before = FootprintOfThisProcess();
    Footprint warm;  // once the first application has made the allocator set up what it keeps
    for (int application = 0; application < kKilledApplications; ++application)
    {
        BurstScene scene(1);
        const auto pid = static_cast<uint32_t>(scene.Pid());
        CapturedBuffer batch;
        ASSERT_NO_FATAL_FAILURE(TraceUntilDelivered(scene, batch));

        // It dies while the host reads one batch and the next is still coming in.
        const int buffers = applications.Buffers(pid);
        ASSERT_TRUE(WaitFor([&] { return applications.Buffers(pid) > buffers; })) << scene.Output();
        scene.Signal(SIGKILL);
        ASSERT_TRUE(WaitFor([&] { return !applications.IsConnected(pid); }));
        EXPECT_EQ(Held(), (ShimConnection::Holdings{1, 1, 1}));

        batch = {};
        CapturedBuffer last;
        connection.SwapCaptureBuffer(pid, &last);
        EXPECT_GT(last.size, sizeof(CaptureHeader)) << "what it sent before it died was dropped";
        last = {};
        ASSERT_TRUE(WaitFor([&] { return Held() == ShimConnection::Holdings{}; })) << application;

        if (application == 0)
            warm = FootprintOfThisProcess();
    }
    const Footprint after = FootprintOfThisProcess();
    EXPECT_EQ(after.threads, before.threads);
    EXPECT_LT(after.virtualKiB - warm.virtualKiB, kAllowedGrowthKiB);

    const BurstScene survivor(1);
    CapturedBuffer batch;
    ASSERT_NO_FATAL_FAILURE(TraceUntilDelivered(survivor, batch));
    batch = {};
    EXPECT_EQ(Held(), (ShimConnection::Holdings{1, 1, 1}));
}

}  // namespace
