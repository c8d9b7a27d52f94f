// The data source between a scripted profiler and the real tracing service.
#include "host/renderstages/Common.h"
#include "host/renderstages/ProfilerAccess.h"
#include "tests/host/renderstages/FakeProfiler.h"
#include "tests/host/renderstages/RenderStageEvents.h"
#include "tests/host/renderstages/ResultBuilder.h"
#include "tests/host/scope/LogRecorder.h"

#include <gmock/gmock.h>
#include <pthread.h>

#include <future>
#include <set>

namespace ZyvTest
{
namespace
{

using RenderStages::DataSource;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using ZyvProfiler::RenderingStagesData;

int64_t TimeOfDay()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// A surface that is known by its length.
RenderingStagesData SurfaceLasting(int64_t microseconds, int64_t start)
{
    RenderingStagesData data;
    AddContext(data, 1);
    AddSurface(data, start, start + microseconds);
    return data;
}

// One that lies ahead, so that no session starts after it.
RenderingStagesData SurfaceLasting(int64_t microseconds)
{
    return SurfaceLasting(microseconds, TimeOfDay() + std::chrono::microseconds(std::chrono::hours(1)).count());
}

std::vector<uint64_t> SurfaceLengths(const RecordedTrace& trace)
{
    std::vector<uint64_t> lengths;
    for (const RenderStage& stage : RenderStagesOf(trace))
        lengths.push_back(stage.duration / 1000);
    return lengths;
}

// A message's fields in the order written, as "number=value"; a nested message or text is just its number.
std::string Outline(const ProtoReader& message)
{
    std::string outline;
    for (const ProtoReader::Field& field : message.Fields())
    {
        outline += (outline.empty() ? "" : " ") + std::to_string(field.id);
        if (field.text.empty())
            outline += "=" + std::to_string(field.number);
    }
    return outline;
}

struct StopArgs final : DataSource::StopArgs
{
    std::function<void()> HandleStopAsynchronously() const override
    {
        return [this] { ++completions; };
    }

    mutable int completions = 0;
};

// The data source's threads keep using it, so all tests of a process share one.
FakeProfiler& gProfiler = *new FakeProfiler;

class Sessions : public TracingServiceTest
{
protected:
    void SetUp() override
    {
        TracingServiceTest::SetUp();
        if (IsSkipped())
            return;
        StartService();
        if (!DataSource::sZyvProfilerAPIInitialized)
            DataSource::s_pProfilerAPI = &gProfiler;
        gProfiler.starts = gProfiler.stops = 0;
        DataSource::InitializePerfetto();
        ASSERT_TRUE(DataSource::ZyvProfilerInitialize());
        DataSource::RegisterAsPerfettoDataSource();
    }

    void TearDown() override
    {
        KillService();
        EXPECT_TRUE(WaitFor([] { return DataSource::sOutstandingStopClosures == 0; }));
    }

    static ZyvProfiler::Status CreateContext() { return DataSource::ZyvProfilerStartRenderingStagesTrace(); }

    static void DuringNextStop(std::function<void()> action)
    {
        const auto lock = RenderStages::LockProfiler();
        gProfiler.duringStop = std::move(action);
    }

    static bool ActiveSessionsBecome(uint32_t count)
    {
        return WaitFor([&] { return DataSource::sActiveTraceSessions == count; });
    }

    static size_t QueuedMarkers()
    {
        const std::lock_guard lock(DataSource::sWorkMutex);
        return std::count_if(DataSource::sWorkQueue.begin(), DataSource::sWorkQueue.end(),
                             [](const RenderStages::WorkItem& item) { return item.lastPacket; });
    }

    // Returns once the poll thread has taken the results.
    static void Render(RenderingStagesData data)
    {
        gProfiler.GiveAtNextPoll(std::move(data));
        ASSERT_TRUE(WaitFor([] { return gProfiler.AllPolled(); }));
    }
};

TEST_F(Sessions, PacketsHoldEveryFieldInOrderOnTheBootClock)
{
    CreateContext();
    Recording recording(kRenderStages);
    ASSERT_TRUE(ActiveSessionsBecome(1));
    const auto start = static_cast<int64_t>(DataSource::sStartOfTraceTODMicroseconds);
    const uint64_t bootStart = DataSource::sStartOfTraceMonotonicNanoseconds;

    RenderingStagesData data;
    AddContext(data, 70);
    AddSurface(data, start + 10, start + 30, {Stage(start + 11, start + 14, kZyvpStageBlit)}).surfaceID = 71;
    AddSurface(data, start + 31, start + 32);
    AddContext(data, 80, kZyvpContextVulkan);
    zyvpSurfaceStage compute = Stage(start + 40, start + 45, kZyvpStageAsyncCompute);
    compute.submission = new zyvpStageSubmission{81, 82};
    uint64_t commandBuffers[] = {83, 84};
    AddSubmissionBlock(data,
                       {{85, 86, 87, commandBuffers, 2, start - 2, start + 4}, {88, 86, 87, nullptr, 0, start, start}},
                       {compute, Stage(start + 46, start + 47, kZyvpStageInternalA)});
    zyvpRenderingStagesSurface& surface = AddSurface(data, start + 50, start + 57, {Stage(start + 50, start + 52)});
    surface.surfaceID = 90;
    surface.submission = new zyvpSurfaceSubmission{91, 92, 93};
    surface.stages[0].submission = new zyvpStageSubmission{94, 95};
    Render(std::move(data));

    const RecordedTrace trace = recording.Stop();
    std::vector<std::string> packets;
    for (const ProtoReader& packet : trace.Packets())
    {
        const auto time = static_cast<int64_t>(packet.Number(PacketField::kTimestamp) - bootStart);
        packets.push_back(std::to_string(time) +
                          (packet.Has(PacketField::kVulkanApiEvent)
                               ? " submit " + Outline(packet.Nested(PacketField::kVulkanApiEvent).Nested(2))
                               : " stage " + Outline(packet.Nested(PacketField::kRenderStageEvent))));
    }
    const std::string attributes = "6 6 6 6 6 6 6 6 6 6 6 6";
    ASSERT_THAT(packets,
                ElementsAre("-" + std::to_string(bootStart) + " stage 7",
                            "10000 stage " + attributes + " 7 1=0 2=20000 3=0 4=0 5=70 8=0 12=0 9=0 10=0",
                            "11000 stage 1=0 2=3000 3=0 4=5 5=70 8=0 12=0 9=0 10=0",
                            "31000 stage " + attributes + " 1=0 2=1000 3=0 4=0 5=0 8=0 12=0 9=0 10=0",
                            "-2000 submit 1=6000 2=4321 3=86 4=87 5=83 5=84 6=85", "0 submit 1=0 2=4321 3=86 4=87 6=88",
                            "40000 stage 1=0 2=5000 3=0 4=11 5=80 8=0 12=82 9=0 10=81",
                            "50000 stage " + attributes + " 7 1=0 2=7000 3=0 4=0 5=80 8=90 12=92 9=93 10=91",
                            "50000 stage 1=0 2=2000 3=0 4=3 5=80 8=90 12=92 9=93 10=91"));

    const auto specificationsOf = [&](size_t index) {
        return trace.Packets()[index].Nested(PacketField::kRenderStageEvent).Nested(EventField::kSpecifications);
    };
    EXPECT_EQ(Outline(specificationsOf(1).Nested(1)), "1=70 2=4321");
    EXPECT_EQ(specificationsOf(0).Nested(2).Text(1), "GPU Queue 0");

    const std::vector<ProtoReader::Field> names = StageEntries(trace.Packets()[0]);
    ASSERT_EQ(names.size(), 17U);
    EXPECT_EQ(ProtoReader(names[0].text).Text(1), "Surface");
    EXPECT_EQ(ProtoReader(names[kZyvpStageBlit].text).Text(1), "Blit");
    EXPECT_EQ(ProtoReader(names[kZyvpStageBlit].text).Text(2), "Performing a Blit operation");
    EXPECT_EQ(Outline(ProtoReader(names[kZyvpStageInternalA].text)), "1");
}

TEST_F(Sessions, ASessionStopsInTimeWhileAnotherGoesOn)
{
    CreateContext();
    Recording first(kRenderStages);
    Recording second(kRenderStages);
    ASSERT_TRUE(ActiveSessionsBecome(2));
    Render(SurfaceLasting(1));
    gProfiler.GiveAtStop(SurfaceLasting(3));

    EXPECT_THAT(SurfaceLengths(first.Stop()), ElementsAre(1));
    EXPECT_EQ(gProfiler.stops, 0);
    Render(SurfaceLasting(2));
    EXPECT_THAT(SurfaceLengths(second.Stop()), ElementsAre(1, 2, 3));
}

TEST_F(Sessions, ResultsFromBeforeASecondSessionStillReachTheFirst)
{
    CreateContext();
    Recording first(kRenderStages);
    ASSERT_TRUE(ActiveSessionsBecome(1));
    const int64_t rendered = TimeOfDay() + 1;
    Recording second(kRenderStages);
    ASSERT_TRUE(ActiveSessionsBecome(2));
    Render(SurfaceLasting(1, rendered));
    Render(SurfaceLasting(2));
    EXPECT_THAT(SurfaceLengths(second.Stop()), ElementsAre(2));
    EXPECT_THAT(SurfaceLengths(first.Stop()), ElementsAre(1, 2));
}

// While the trace thread is held up, an early stop is due for completion and then the last session stops. The
// last one still gets its final results, and the session after it gets none of them.
TEST_F(Sessions, AStopThatComesWhileAnEarlierOneIsCompletedWaitsForItsFinalResults)
{
    CreateContext();
    Recording earlier(kRenderStages);
    ASSERT_TRUE(ActiveSessionsBecome(1));
    Recording last(kRenderStages);
    ASSERT_TRUE(ActiveSessionsBecome(2));
    gProfiler.GiveAtStop(SurfaceLasting(5));
    earlier.RequestStop();
    ASSERT_TRUE(ActiveSessionsBecome(1));

    std::optional<decltype(RenderStages::LockProfiler())> profiler;
    bool holding = false;
    DataSource::Trace([&](DataSource::TraceContext ctx) {
        // The earlier session was set up first, so the trace thread comes to it first.
        if (std::exchange(holding, true))
            return;
        const auto session = ctx.GetDataSourceLocked();
        Render(SurfaceLasting(1));
        ASSERT_TRUE(WaitFor([] { return QueuedMarkers() == 1; }));
        profiler.emplace(RenderStages::LockProfiler());
        last.RequestStop();
        ASSERT_TRUE(ActiveSessionsBecome(0));
    });
    ASSERT_TRUE(profiler);
    ASSERT_TRUE(WaitFor([] { return DataSource::sOutstandingStopClosures <= 1; }));
    profiler.reset();

    EXPECT_THAT(SurfaceLengths(last.Finish()), ElementsAre(1, 5));
    EXPECT_THAT(SurfaceLengths(earlier.Finish()), testing::Contains(1));
    Recording next(kRenderStages);
    ASSERT_TRUE(ActiveSessionsBecome(1));
    Render(SurfaceLasting(2));
    EXPECT_THAT(SurfaceLengths(next.Stop()), ElementsAre(2));
}

TEST_F(Sessions, SessionsThatEndTogetherShareTheFinalResults)
{
    CreateContext();
    Recording first(kRenderStages);
    Recording second(kRenderStages);
    ASSERT_TRUE(ActiveSessionsBecome(2));
    gProfiler.GiveAtStop(SurfaceLasting(1));
    {
        // Holds the poll thread back, however far apart a slow machine delivers the two stops.
        const auto lock = RenderStages::LockProfiler();
        first.RequestStop();
        second.RequestStop();
        ASSERT_TRUE(ActiveSessionsBecome(0));
        EXPECT_EQ(DataSource::sOutstandingStopClosures, 2);
    }
    EXPECT_THAT(SurfaceLengths(first.Finish()), ElementsAre(1));
    EXPECT_THAT(SurfaceLengths(second.Finish()), ElementsAre(1));
    EXPECT_EQ(gProfiler.stops, 1);
}

// The first one's final results are its own, also what was rendered after the second one's set-up: the second one's
// frames begin with the new trace, as the stop leaves a gap after those.
TEST_F(Sessions, ASessionThatBeginsWhileTheTraceIsEndingGetsANewTrace)
{
    CreateContext();
    gProfiler.starts = 0;
    std::promise<void> secondHasBegun;
    DuringNextStop([begun = secondHasBegun.get_future().share()] { begun.wait(); });
    Recording first(kRenderStages);
    ASSERT_TRUE(ActiveSessionsBecome(1));
    RenderingStagesData final = SurfaceLasting(3, TimeOfDay() + 1);
    const int64_t afterTheSecondBegins = TimeOfDay() + std::chrono::microseconds(std::chrono::minutes(1)).count();
    AddSurface(final, afterTheSecondBegins, afterTheSecondBegins + 4);
    gProfiler.GiveAtStop(std::move(final));
    first.RequestStop();
    ASSERT_TRUE(WaitFor([] { return gProfiler.stops == 1; }));

    Recording second(kRenderStages);
    ASSERT_TRUE(ActiveSessionsBecome(1));
    secondHasBegun.set_value();
    EXPECT_THAT(SurfaceLengths(first.Finish()), ElementsAre(3, 4));
    Render(SurfaceLasting(1));
    EXPECT_THAT(SurfaceLengths(second.Stop()), ElementsAre(1));
    EXPECT_EQ(gProfiler.starts, 1);
}

// The poll thread has decided to end the trace, but a session begins before it stops the trace: that one needs it.
TEST_F(Sessions, ASessionThatBeginsBeforeTheTraceIsStoppedKeepsItGoing)
{
    CreateContext();
    gProfiler.starts = 0;
    const auto log = std::make_shared<LogRecorder>(CoreUtils::LogLevel::Info);
    CoreUtils::Logger::GetInstance().AddSink(log);
    const auto passHasBegun = [&] {
        const std::vector<std::string> lines = log->Lines();
        return std::find(lines.begin(), lines.end(),
                         std::string(RenderStages::kLogTag) + ": All active trace sessions are stopped") != lines.end();
    };
    // A short session, whose trace the pass pads before it takes the profiler to stop the trace.
    Recording first(kRenderStages);
    ASSERT_TRUE(ActiveSessionsBecome(1));
    first.RequestStop();
    ASSERT_TRUE(WaitFor(passHasBegun));
    std::optional<Recording> second;
    {
        const auto profiler = RenderStages::LockProfiler();
        second.emplace(kRenderStages);
        ASSERT_TRUE(ActiveSessionsBecome(1));
    }
    Render(SurfaceLasting(2));
    gProfiler.GiveAtStop(SurfaceLasting(3));
    EXPECT_THAT(SurfaceLengths(second->Stop()), ElementsAre(2, 3));
    EXPECT_THAT(SurfaceLengths(first.Finish()), ElementsAre(2, 3));
    EXPECT_EQ(gProfiler.stops, 1);
    EXPECT_EQ(gProfiler.starts, 0);
}

// The application must not wait for the stop, and the trace that it wants starts after it all the same.
TEST_F(Sessions, AContextCreatedWhileTheTraceIsEndingStartsTheNextOne)
{
    using std::future_status::ready;
    CreateContext();
    gProfiler.starts = 0;
    std::promise<void> stopping;
    std::promise<void> stopMayEnd;
    DuringNextStop([&stopping, mayEnd = stopMayEnd.get_future().share()] {
        stopping.set_value();
        mayEnd.wait();
    });
    Recording recording(kRenderStages);
    ASSERT_TRUE(ActiveSessionsBecome(1));
    recording.RequestStop();
    ASSERT_EQ(stopping.get_future().wait_for(kDeadline), ready);

    std::future<ZyvProfiler::Status> start = std::async(std::launch::async, &CreateContext);
    EXPECT_EQ(start.wait_for(kDeadline), ready);
    stopMayEnd.set_value();
    EXPECT_NE(start.get(), ZyvProfiler::kStatusSuccess);
    recording.Finish();
    EXPECT_TRUE(WaitFor([] { return gProfiler.starts == 1; }));

    Recording next(kRenderStages);
    ASSERT_TRUE(ActiveSessionsBecome(1));
    Render(SurfaceLasting(1));
    EXPECT_THAT(SurfaceLengths(next.Stop()), ElementsAre(1));
    EXPECT_EQ(gProfiler.starts, 1);
}

TEST_F(Sessions, ASessionThatTookNoTimeIsPaddedAndEndsTheTrace)
{
    using namespace std::chrono;
    CreateContext();

    // No service is quick enough for this, so a session of our own stops the moment it has started. It is
    // outside the trace thread's reach, so we release it ourselves.
    const StopArgs stop;
    DataSource session;
    const steady_clock::time_point start = steady_clock::now();
    session.OnStart({});
    session.OnStop(stop);
    EXPECT_TRUE(WaitFor([] { return gProfiler.stops == 1; }));
    EXPECT_GE(steady_clock::now() - start, milliseconds(250));
    --DataSource::sOutstandingStopClosures;
}

TEST_F(Sessions, ASessionThatNeverStartedStopsAtOnceAndLeavesTheOthersAlone)
{
    CreateContext();
    Recording recording(kRenderStages);
    ASSERT_TRUE(WaitFor([] { return DataSource::sOutstandingStopClosures == 1; }));

    const StopArgs stop;
    DataSource().OnStop(stop);
    EXPECT_EQ(stop.completions, 1);
    EXPECT_EQ(DataSource::sActiveTraceSessions, 1U);
    EXPECT_EQ(DataSource::sOutstandingStopClosures, 1);
    Render(SurfaceLasting(1));
    EXPECT_THAT(SurfaceLengths(recording.Stop()), ElementsAre(1));
}

// The system log of a device would drown in the debug messages of every poll.
TEST_F(Sessions, TheHostLogsUnderTheProducersNameAndTheThreadsAreNamed)
{
    testing::internal::CaptureStderr();
    CoreUtils::LogDebug("Part", "left out");
    CoreUtils::LogInfo("Part", "kept");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_THAT(log, HasSubstr("I/ZyvPRenderStagesDataProducer: Part: kept\n"));
    EXPECT_THAT(log, Not(HasSubstr("left out")));
    EXPECT_THAT(log, Not(HasSubstr("I/KVR: ")));
    EXPECT_EQ(CoreUtils::Logger::GetInstance().name, "ZyvPRenderStagesDataProducer");

    std::multiset<std::string> threads;
    for (const std::filesystem::directory_entry& task : std::filesystem::directory_iterator("/proc/self/task"))
        threads.insert(ReadText(task.path() / "comm"));
    EXPECT_EQ(threads.count("kpdp/main\n"), 1U);
    EXPECT_EQ(threads.count("kpdp/poll\n"), 1U);
}

// The tracing library throws when it cannot create its thread, and may be unusable after that: then it is neither
// initialised again nor given the data source. Both threads of our own are needed too.
TEST(RegistrationDeathTest, WithoutThreadsTheApplicationRunsOnUntraced)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ScopedVariable nowhere("PERFETTO_PRODUCER_SOCK_NAME", "no-tracing-service-here");
    const auto forbidThreads = [] {
        pthread_attr_t impossible;
        pthread_attr_init(&impossible);
        pthread_attr_setstacksize(&impossible, size_t{1} << 60);
        pthread_setattr_default_np(&impossible);
    };
    const struct
    {
        bool tracingLibraryHasItsThread;
        const char* message;
    } cases[] = {
        {false, "Cannot start the tracing library .+, so this process will not be traced"},
        {true, "Cannot create thread kpdp/main"},
    };
    for (const auto& c : cases)
    {
        const auto registerWithoutThreads = [&] {
            if (c.tracingLibraryHasItsThread)
                DataSource::InitializePerfetto();
            forbidThreads();
            DataSource::InitializePerfetto();
            DataSource::InitializePerfetto();
            DataSource::RegisterAsPerfettoDataSource();
            _exit(DataSource::sDataSourceRegistered ? 1 : 0);
        };
        EXPECT_EXIT(registerWithoutThreads(), testing::ExitedWithCode(0), c.message);
    }
}

}  // namespace
}  // namespace ZyvTest
