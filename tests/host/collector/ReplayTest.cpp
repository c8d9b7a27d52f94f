// Traces of capture files.
#include "tests/host/collector/FakeShim.h"
#include "tests/host/collector/ProfilerFixture.h"
#include "tests/host/collector/Wire.h"
#include "tests/support/Environment.h"

#include <fstream>

using namespace ZyvProfiler;
using namespace ZyvStream;
using namespace ZyvTest;
using namespace testing;

namespace
{

constexpr int kPid = 1234;
constexpr uint64_t kClockOffset = 5'000'000;

class Replay : public ProfilerFixture, public InEitherMode
{
protected:
    // Initialize runs in the body, after the InEitherMode base has set the processing mode.
    Replay() : ProfilerFixture(/*localMode=*/true) { EXPECT_TRUE(profiler.Initialize("GPU")); }
    // Shuts down while atEnd and the directory still exist, because the replay's callback writes
    // to atEnd.
    ~Replay() override { profiler.Shutdown(); }

    // The replay's done flag is never set, which no later step may mind.
    std::string SetFile(const ByteVector& bytes, const std::string& name = "capture")
    {
        const std::string path = device.Path() / name;
        std::ofstream(path, std::ios::binary) << std::string(bytes.begin(), bytes.end());
        // Cleared before the file is registered, so an end seen later belongs to this file.
        atEnd = false;
        profiler.SetTraceTestFile(path.c_str(), "GPU",
                                  [this](const std::string&, std::atomic<bool>&) { atEnd = true; });
        return path;
    }

    // Plays the file registered by SetFile from start to stop into emptied results. The comma
    // expression calls meanwhile at every check and then yields atEnd alone, which lets a caller
    // poll during the replay.
    Status ReplayStages(const std::function<void()>& meanwhile = [] {})
    {
        stages = {};
        EXPECT_EQ(profiler.StartRenderingStagesTrace(), kStatusSuccess);
        EXPECT_TRUE(WaitFor([&] { return meanwhile(), atEnd.load(); }));
        return StopStages();
    }

    // Each width becomes a chunk of its own with one surface, whose stream time is the width times
    // 1000 microseconds. An empty list gives a capture without frames.
    static ByteVector Capture(std::initializer_list<uint32_t> widths, uint32_t pid = kPid)
    {
        CaptureBuilder capture(pid, kClockOffset);
        for (const uint32_t width : widths)
            capture.Chunk(0x50, FrameStream(width, {1, 2}, width * 1000));
        return capture.Bytes();
    }

    DeviceRoot device;
    std::atomic<bool> atEnd{false};
};
INSTANTIATE_TEST_SUITE_P(, Replay, Bool(), InEitherMode::Name);

TEST_P(Replay, GivesTheSameRecordsWithTheFilesClockWhetherOrNotItIsPolled)
{
    for (const bool polled : {false, true})
    {
        SetFile(Capture({1, 2, 3, 4}));
        EXPECT_EQ(ReplayStages([&] { EXPECT_TRUE(!polled || PollStages() == kStatusSuccess); }), kStatusSuccess);
        EXPECT_THAT(Widths(kPid), ElementsAre(1, 2, 3, 4));
        // Each start is the file's clock offset plus the stream's time plus the 10 microseconds
        // before the first drawcall: width 1 gives 5,000,000 + 1,000 + 10 = 5,001,010.
        EXPECT_THAT(EachSurface(stages, kPid, &zyvpRenderingStagesSurface::start),
                    ElementsAre(5'001'010, 5'002'010, 5'003'010, 5'004'010));

        // The draw ids 1, 2 and then 3 run on across two chunks and make one frame. The fall back
        // to 1 in the third chunk opens the next, hence {1, 2, 3} and {1}.
        SetFile(CaptureBuilder(kPid)
                    .Chunk(1, FrameStream(1, {1, 2}))
                    .Chunk(1, FrameStream(1, {3}))
                    .Chunk(1, FrameStream(1))
                    .Bytes());
        drawcalls = {};
        ASSERT_EQ(profiler.StartDrawcallTrace(&kAnyMetric, 1), kStatusSuccess);
        ASSERT_TRUE(WaitFor(
            [&] { return (!polled || profiler.PollDrawcallTrace(drawcalls, false) == kStatusSuccess) && atEnd; }));
        EXPECT_EQ(profiler.StopDrawcallTrace(drawcalls), kStatusSuccess);
        EXPECT_EQ(DrawIdsOf(drawcalls, kPid), (DrawIds{{1, 2, 3}, {1}}));
    }
}

TEST_P(Replay, OwesNothingToTheOneBefore)
{
    SetFile(Capture({}, 1), "first");
    EXPECT_EQ(ReplayStages(), kStatusNotFound);

    // The first entry reuses the name of the empty capture with new content and another pid, the
    // second repeats that pid under a new name, and the third has a name of 200 characters.
    const struct
    {
        std::string name;
        int pid;
    } files[] = {{"first", 2}, {"second", 2}, {std::string(200, 'n'), 3}};
    for (const auto& file : files)
    {
        SetFile(Capture({9}, file.pid), file.name);
        EXPECT_EQ(ReplayStages(), kStatusSuccess) << file.name;
        EXPECT_THAT(Widths(file.pid), ElementsAre(9));
        // Only the pid of the current file is listed, so the process of the replay before has been
        // removed.
        EXPECT_THAT(Available(), ElementsAre(file.pid));
    }
    // A file serves one trace. Without another SetFile, and with no process selected, there is
    // nothing to start.
    EXPECT_EQ(profiler.StartRenderingStagesTrace(), kStatusWrongState);
}

TEST_P(Replay, ThatIsStoppedAtOnceIsWaitedFor)
{
    SetFile(Capture({1, 2}));
    ASSERT_EQ(profiler.StartRenderingStagesTrace(), kStatusSuccess);
    // The test does not wait for atEnd, so the stop itself has to hold until the whole file is
    // read.
    EXPECT_EQ(StopStages(), kStatusSuccess);
    EXPECT_THAT(Widths(kPid), ElementsAre(1, 2));
}

TEST_P(Replay, DoesNotDisplaceTheProcessThatItWasCapturedFrom)
{
    FakeShim shim = FakeShim::AcceptLocal();
    shim.Identify(kPid, "app");
    ASSERT_EQ(profiler.SelectProcess(kPid, kDeadlineMs), kStatusSuccess);
    SetFile(Capture({1}));
    // The capture bears the pid of a connected process, so the start fails. The file stays
    // registered: once the process has gone, the replay below succeeds without a second SetFile.
    ASSERT_EQ(profiler.StartRenderingStagesTrace(), kStatusFailed);

    shim.Close();
    ASSERT_TRUE(WaitFor([&] { return Available().empty(); }));
    EXPECT_EQ(ReplayStages(), kStatusSuccess);
    EXPECT_THAT(Widths(kPid), ElementsAre(1));
}

TEST_P(Replay, CannotTakeThePidOfAConnectedProcessWhateverItsTokensClaim)
{
    const FakeShim shim = FakeShim::AcceptLocal();
    shim.Identify(kPid, "app");
    ASSERT_EQ(profiler.SelectProcess(kPid, kDeadlineMs), kStatusSuccess);
    // The pid in the capture's header is free, but a token further on claims the pid of the live
    // process and must not displace it.
    SetFile(Join({Capture({1}, kPid + 1), IdentificationToken(kPid, "impostor")}));
    EXPECT_EQ(ReplayStages(), kStatusSuccess);
    EXPECT_THAT(Widths(kPid + 1), ElementsAre(1));

    // The file is used up and the live process is still selected, so this start goes to its shim.
    ASSERT_EQ(profiler.StartRenderingStagesTrace(), kStatusSuccess);
    EXPECT_THAT(shim.ReceiveUntil(kTokenScopeStart), Not(IsEmpty()));
}

TEST_P(Replay, OfADamagedFileKeepsWhatCameBeforeTheDamage)
{
    // No data follows the token header, so each length runs past the end of the file. The two
    // large ones would also be negative as signed 32-bit values, and adding a header's size to
    // 0xFFFFFFFF would wrap in 32 bits.
    for (const uint32_t length : {100U, 0x80000001U, 0xFFFFFFFFU})
    {
        const std::string path = SetFile(Join({Capture({1}), BytesOf(ZYVSTREAMHeader{kTokenScopeBuffer, length, 0})}));
        EXPECT_EQ(ReplayStages(), kStatusSuccess);
        EXPECT_THAT(Widths(kPid), ElementsAre(1));
        EXPECT_THAT(log->Lines(), HasMessage("Failed to read a " + std::to_string(length) +
                                             " byte token from capture file '" + path + "', aborting the file load."));
    }

    // Too short for the capture header, so the start itself fails and no replay begins. A missing
    // file fails in the same way, and neither leaves a trace running.
    const std::string path = SetFile(ByteVector(15));
    EXPECT_EQ(profiler.StartRenderingStagesTrace(), kStatusFailed);
    EXPECT_THAT(log->Lines(), HasMessage("Failed to read the capture header from capture file '" + path + "'"));
    std::filesystem::remove(path);
    EXPECT_EQ(profiler.StartRenderingStagesTrace(), kStatusFailed);
    EXPECT_EQ(PollStages(), kStatusWrongState);
}

TEST_P(Replay, NeverDeletesAFile)
{
    const std::filesystem::path victim = device.MakeDirectory("/sdcard") / "1.KVR.tmp";
    ASSERT_TRUE(std::ofstream(victim));
    // The snapshot token names a file that exists. No snapshot was requested, so the token is
    // logged as unexpected and the file must stay.
    SetFile(Join({Capture({1}), FileToken<SnapshotFile>(kTokenDCAPFile, victim.string())}));
    EXPECT_EQ(ReplayStages(), kStatusSuccess);
    EXPECT_THAT(log->Lines(), HasMessage("Unexpected snapshot capture received. Was snapshot cancelled?"));
    EXPECT_TRUE(std::filesystem::exists(victim));
}

}  // namespace
