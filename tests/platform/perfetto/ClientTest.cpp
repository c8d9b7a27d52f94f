// The tracing client against the real service.
#include "tests/platform/perfetto/TracingService.h"

#include <gmock/gmock.h>
#include <perfetto.h>

#include <atomic>
#include <numeric>
#include <thread>

namespace ZyvTest
{
namespace
{

using testing::ElementsAre;

constexpr const char* kName = "test.source";
constexpr uint32_t kExtraDataField = 6;

// What the instances have been through.
struct History
{
    // Atomic because the client's callbacks change these on a thread of its own while a test polls
    // them.
    std::atomic<int> started = 0;
    std::atomic<int> stopped = 0;
    std::atomic<int> destroyed = 0;
    std::atomic<uint32_t> durationMs = 0;
    std::atomic<bool> deferStops = false;
} gHistory;

class TestSource : public perfetto::DataSource<TestSource>
{
public:
    ~TestSource() override { ++gHistory.destroyed; }

    void OnSetup(const SetupArgs& args) override { gHistory.durationMs = args.config->trace_duration_ms(); }
    void OnStart(const StartArgs&) override { ++gHistory.started; }
    void OnStop(const StopArgs& args) override
    {
        // The closure is stored before the counter rises, so a test that has seen `stopped` change
        // can rely on finding it. Until it is called, the instance stays alive and can still be
        // written to.
        if (gHistory.deferStops)
            stopClosure = args.HandleStopAsynchronously();
        ++gHistory.stopped;
    }

    std::function<void()> stopClosure;
};

// The packet ends with its handle at the close of this function, so the same context may be passed
// here again.
void WriteTo(TestSource::TraceContext& context, uint64_t timestamp, const std::string& text = "")
{
    const auto packet = context.NewTracePacket();
    packet->set_timestamp(timestamp);
    packet->set_gpu_render_stage_event()->add_extra_data()->set_name(text);
}

void Write(uint64_t timestamp, const std::string& text = "")
{
    TestSource::Trace([&](TestSource::TraceContext context) { WriteTo(context, timestamp, text); });
}

// Lets every deferred stop complete, and writes one more packet while the instance's lock holds it back.
void AllowStopsAndWrite(uint64_t timestamp)
{
    TestSource::Trace([&](TestSource::TraceContext context) {
        auto source = context.GetDataSourceLocked();
        // An instance that was not asked to defer, or has not been stopped yet, has no closure and
        // gets no packet. That lets a test address a stopped instance while a newer one is
        // running.
        if (!source || !source->stopClosure)
            return;
        // Called twice, so that a repeated acknowledgement is covered too. The packet below must
        // still arrive after both.
        source->stopClosure();
        source->stopClosure();
        WriteTo(context, timestamp);
    });
}

std::vector<uint64_t> Timestamps(const RecordedTrace& trace)
{
    std::vector<uint64_t> timestamps;
    for (const ProtoReader& packet : trace.Packets())
        timestamps.push_back(packet.Number(PacketField::kTimestamp));
    return timestamps;
}

// Gives 0 up to count - 1, which are the timestamps of packets numbered by their index: a count of
// 3 gives 0, 1, 2.
std::vector<uint64_t> CountTo(size_t count)
{
    std::vector<uint64_t> numbers(count);
    std::iota(numbers.begin(), numbers.end(), 0);
    return numbers;
}

std::string_view TextOf(const ProtoReader& packet)
{
    return packet.Nested(PacketField::kRenderStageEvent).Nested(kExtraDataField).Text(1);
}

// Waits for the exact value. A counter that has already gone past it does not count as reached, so
// one start too many can fail a test as well.
bool Reaches(const std::atomic<int>& counter, int value)
{
    return WaitFor([&] { return counter == value; });
}

class PerfettoClient : public TracingServiceTest
{
protected:
    void SetUp() override
    {
        TracingServiceTest::SetUp();
        // A skip in the base class returns from that function alone, so without this check the
        // service would be started although its programs are missing.
        if (IsSkipped())
            return;
        // The history is global and outlives a test, so counts from the previous one must go
        // before a service can start new instances.
        gHistory.started = gHistory.stopped = gHistory.destroyed = 0;
        gHistory.deferStops = false;
        StartService();
    }

    void TearDown() override
    {
        KillService();
        // Losing the service has to end the instances that are left, including those whose
        // recording was never stopped. One that survived would raise the counter during a later
        // test.
        EXPECT_TRUE(Reaches(gHistory.destroyed, gHistory.started));
    }

    // Left to the tests, because the moment matters: some register before they record, some
    // afterwards, and one while no service is running.
    static void Register()
    {
        perfetto::TracingInitArgs args;
        args.backends = perfetto::kSystemBackend;
        perfetto::Tracing::Initialize(args);
        perfetto::DataSourceDescriptor descriptor;
        descriptor.set_name(kName);
        ASSERT_TRUE(TestSource::Register(descriptor));
    }

    // Enough that nothing is dropped, however slow the service is.
    static std::string AmpleMemory(int pageSizeKb = 4) { return Recording::WithSharedMemory(16384, pageSizeKb); }
};

class PerfettoClientPages : public PerfettoClient, public testing::WithParamInterface<int>
{
};

TEST_P(PerfettoClientPages, PacketsOfEverySizeArriveWholeAndInOrder)
{
    const size_t pageSize = size_t{1024} * GetParam();
    std::vector<std::string> texts(20000);  // so short that large pages run out of pieces before bytes
    for (const size_t pages : {1, 2})
    {
        // With 4 KiB pages the sizes run from 4026 to 4095 and from 8122 to 8191 bytes. The few
        // bytes around each text therefore push the packet's end across a page boundary at a
        // different place each time.
        for (size_t size = pages * pageSize - 70; size < pages * pageSize; ++size)
            texts.emplace_back(size, static_cast<char>('a' + size % 26));
    }
    // Longer than six of the larger pages. The short text after it shows that writing goes on
    // normally once such a packet is complete.
    texts.emplace_back(200000, 'z');
    texts.emplace_back("last");

    Recording recording(kName, AmpleMemory(GetParam()));
    Register();
    ASSERT_TRUE(Reaches(gHistory.started, 1));
    // The index serves as the timestamp, so one comparison with CountTo finds lost, repeated and
    // swapped packets.
    for (size_t i = 0; i < texts.size(); ++i)
        Write(i, texts[i]);

    const RecordedTrace trace = recording.Stop();
    ASSERT_EQ(Timestamps(trace), CountTo(texts.size()));
    // Compared inside ASSERT_TRUE, so a failure prints the index and not two texts of up to 200000
    // bytes.
    for (size_t i = 0; i < texts.size(); ++i)
        ASSERT_TRUE(TextOf(trace.Packets()[i]) == texts[i]) << "packet " << i;
}

INSTANTIATE_TEST_SUITE_P(PageSizeKb, PerfettoClientPages, testing::Values(4, 32));

TEST_F(PerfettoClient, EachRecordingGetsWhatWasWrittenWhileItRan)
{
    Register();
    // Registering the same source again must succeed and yet add no second instance, since the
    // first recording is expected to raise `started` to exactly 1.
    Register();
    Write(1);
    Recording first(kName);
    ASSERT_TRUE(Reaches(gHistory.started, 1));
    Write(2);
    Recording second(kName);
    ASSERT_TRUE(Reaches(gHistory.started, 2));
    Write(3);
    // A Trace call inside another one writes nothing: 99 is missing from both recordings, although
    // both are running here.
    TestSource::Trace([](TestSource::TraceContext) { Write(99); });
    EXPECT_THAT(Timestamps(first.Stop()), ElementsAre(2, 3));
    Write(4);
    EXPECT_THAT(Timestamps(second.Stop()), ElementsAre(3, 4));
}

TEST_F(PerfettoClient, ATimedRecordingIsFlushedAndThenWaitsForTheStopClosure)
{
    gHistory.deferStops = true;
    Register();
    // The recording's 100 ms run from its start, whether or not an instance exists by then, so the
    // source has to be on offer beforehand.
    ASSERT_TRUE(WaitFor([] { return IsOffered(kName); }));
    Recording recording(kName, "duration_ms: 100");
    ASSERT_TRUE(Reaches(gHistory.stopped, 1));
    EXPECT_EQ(gHistory.durationMs, 100U);

    // Both packets are written after OnStop has returned. They still belong to the trace because
    // the deferred stop keeps the instance open, and nobody sends a stop request here, so the test
    // calls Finish and not Stop.
    Write(1);
    AllowStopsAndWrite(2);
    const RecordedTrace trace = recording.Finish();
    EXPECT_THAT(Timestamps(trace), ElementsAre(1, 2));
    EXPECT_TRUE(trace.FinalFlushWasAnswered());
}

TEST_F(PerfettoClient, AContextStaysSafeAfterItsInstanceHasGone)
{
    Register();
    Recording recording(kName);
    ASSERT_TRUE(Reaches(gHistory.started, 1));
    // The recording is stopped from within the callback, so the context outlives its instance. The
    // lookup must then find nothing, and a further write and flush must do no harm.
    TestSource::Trace([&](TestSource::TraceContext context) {
        WriteTo(context, 1);
        EXPECT_THAT(Timestamps(recording.Stop()), ElementsAre(1));
        EXPECT_FALSE(context.GetDataSourceLocked());
        WriteTo(context, 2);
        context.Flush();
    });
    EXPECT_EQ(gHistory.destroyed, 1);
}

TEST_F(PerfettoClient, ThreadsWriteSideBySide)
{
    constexpr uint64_t kThreads = 4;
    constexpr uint64_t kPackets = 4000;
    Recording recording(kName, AmpleMemory());
    Register();
    ASSERT_TRUE(Reaches(gHistory.started, 1));
    {
        // The threads are joined at the end of this block, so all writes are done before the
        // recording stops.
        std::vector<std::jthread> threads;
        for (uint64_t first = 0; first < kThreads; ++first)
        {
            threads.emplace_back([first] {
                // Thread 1 writes 1, 5, 9 and so on. Together the four cover each number once, but
                // their packets may interleave in any order, hence the sort below.
                for (uint64_t i = first; i < kPackets; i += kThreads)
                    Write(i);
            });
        }
    }
    std::vector<uint64_t> timestamps = Timestamps(recording.Stop());
    std::sort(timestamps.begin(), timestamps.end());
    EXPECT_EQ(timestamps, CountTo(kPackets));
}

TEST_F(PerfettoClient, FullMemoryDropsPacketsAndTheNextOneSaysSo)
{
    constexpr uint64_t kPackets = 1000;
    // Keeps the instance open after the stop request, so that one more packet can be written once
    // the service has emptied the memory.
    gHistory.deferStops = true;
    Register();
    Recording recording(kName);
    ASSERT_TRUE(Reaches(gHistory.started, 1));

    FreezeService();
    // About 1 MB of text for the usual 256 KiB of shared memory. A few hundred packets fit and the
    // rest are dropped without blocking this thread.
    for (uint64_t i = 0; i < kPackets; ++i)
        Write(i, std::string(1000, 'x'));
    ThawService();
    ASSERT_TRUE(IsOffered(kName));  // by its answer the service has been through our commits
    recording.RequestStop();
    ASSERT_TRUE(Reaches(gHistory.stopped, 1));
    AllowStopsAndWrite(kPackets);

    const RecordedTrace trace = recording.Finish();
    ASSERT_THAT(trace.Packets().size(), testing::AllOf(testing::Gt(100U), testing::Lt(kPackets)));
    // What fits is an unbroken run from 0, followed by the late packet. A trace of 250 packets
    // holds 0 to 248 and then 1000, and it is that last one that reports the gap.
    std::vector<uint64_t> expected = CountTo(trace.Packets().size());
    expected.back() = kPackets;
    EXPECT_EQ(Timestamps(trace), expected);
    EXPECT_EQ(trace.Packets().back().Number(PacketField::kPreviousDropped), 1U);
    EXPECT_FALSE(trace.Packets()[1].Has(PacketField::kPreviousDropped));
}

// The new service gives its first instance the id that the old one's had.
TEST_F(PerfettoClient, AnInstanceOfALostServiceDoesNotDisturbTheNextService)
{
    gHistory.deferStops = true;
    KillService();
    // Registered while no service is there, so the write below reaches no instance. The source
    // must be offered once a service appears.
    Register();
    Write(1);

    StartService();
    const Recording lost(kName);
    ASSERT_TRUE(Reaches(gHistory.started, 1));
    KillService();
    // Nobody asked for a stop: losing the service is enough to stop the instance, which then waits
    // for its closure while the next service starts.
    ASSERT_TRUE(Reaches(gHistory.stopped, 1));

    StartService();
    Recording recording(kName);
    ASSERT_TRUE(Reaches(gHistory.started, 2));
    Write(2);
    // Reaches the old instance alone, as the new one has no closure yet. The 99 must not turn up
    // in the new recording, and the old closure must not stop the new instance, which the 3
    // written afterwards proves.
    AllowStopsAndWrite(99);
    ASSERT_TRUE(Reaches(gHistory.destroyed, 1));
    Write(3);
    recording.RequestStop();
    ASSERT_TRUE(Reaches(gHistory.stopped, 2));
    AllowStopsAndWrite(4);
    EXPECT_THAT(Timestamps(recording.Finish()), ElementsAre(2, 3, 4));
}

// Perfetto's own client says so in its own words.
TEST_F(PerfettoClient, ASecondOpenPacketAborts)
{
    constexpr const char* kOpenPacket = "still open|is_finalized";
    Register();
    Recording recording(kName);
    ASSERT_TRUE(Reaches(gHistory.started, 1));
    TestSource::Trace([](TestSource::TraceContext context) {
        const auto packet = context.NewTracePacket();
        // A death test runs its statement in a child process, so the packet stays open in this one
        // and has to be finalized before the next write. Being empty, it is not among the packets
        // that RecordedTrace keeps.
        EXPECT_DEATH(context.NewTracePacket(), kOpenPacket);
        EXPECT_DEATH(context.Flush(), kOpenPacket);
        packet->Finalize();
        WriteTo(context, 1);
    });
    EXPECT_THAT(Timestamps(recording.Stop()), ElementsAre(1));
}

}  // namespace
}  // namespace ZyvTest
