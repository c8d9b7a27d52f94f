// The whole way: an application on the workstation driver, the shim and the host inside it, and the real service.
#include "examples/scene/Scene.h"
#include "protocol/LocalSocket.h"
#include "tests/host/renderstages/RenderStageEvents.h"
#include "tests/support/gl/GlSupport.h"

#include <ZyvProfiler/GpuRenderingStagesDataSource.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

namespace ZyvTest
{
namespace
{

using std::chrono::milliseconds;
using testing::HasSubstr;
using ZyvExample::Scene;
using DataSource = GpuRenderingStagesDataSource;

constexpr Size kSize{64, 48};

// A stop waits up to a second for the shim, so a creation that waited for one would take longer than this. Under a
// sanitizer the renderer itself takes a few hundred milliseconds now and then.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZYV_TEST_SANITIZED
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZYV_TEST_SANITIZED
#endif
#endif
#ifdef ZYV_TEST_SANITIZED
constexpr milliseconds kLongestCreation{700};
#else
constexpr milliseconds kLongestCreation{100};
#endif

bool HasStages(const RecordedTrace& trace)
{
    return trace.Packets().size() > 1;
}

// The service marks a writer's first packet in the same way.
bool HasLostPackets(const RecordedTrace& trace)
{
    return HasStages(trace) &&
           std::any_of(trace.Packets().begin() + 1, trace.Packets().end(),
                       [](const ProtoReader& packet) { return packet.Has(PacketField::kPreviousDropped); });
}

class TracedApplication : public TracingServiceTest
{
protected:
    void SetUp() override
    {
        TracingServiceTest::SetUp();
        // For good, like the sockets: the environment must not change under the library's threads.
        static const ScopedVariable level("ZYV_DRIVER_LEVEL", "1");
        static const ScopedVariable inProcess("DEBUG_EGL_PROFILER_PERFETTO", "true");
    }
};

// This process is the application.
class RenderingApplication : public TracedApplication
{
protected:
    void TearDown() override
    {
        KillService();
        EXPECT_TRUE(WaitFor([] { return GpuRenderingStagesDataSource::sOutstandingStopClosures == 0; }));
    }

    void CreateContext()
    {
        m_context.emplace(m_display.emplace(), kSize);
        m_scene.emplace(kSize);
    }

    // How long eglCreateContext takes. The first context stays current.
    std::chrono::steady_clock::duration TimeToCreateAnotherContext()
    {
        const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
        const auto start = std::chrono::steady_clock::now();
        const EGLContext another =
            eglCreateContext(m_display->Handle(), m_display->Config(), EGL_NO_CONTEXT, attributes);
        const auto end = std::chrono::steady_clock::now();
        EXPECT_NE(another, EGL_NO_CONTEXT);
        eglDestroyContext(m_display->Handle(), another);
        return end - start;
    }

    void Render(int frames)
    {
        for (; frames > 0; --frames)
        {
            if (m_contextEveryFrame)
                m_longestCreation = std::max(m_longestCreation, TimeToCreateAnotherContext());
            m_frameStarts.push_back(BootNanoseconds());
            m_scene->Draw(m_frame++);
            m_context->Swap();
        }
    }

    // Like an application that creates a context before each swap.
    void CreateAContextEveryFrame() { m_contextEveryFrame = true; }
    std::chrono::steady_clock::duration LongestCreation() const { return m_longestCreation; }

    template <typename Condition>
    [[nodiscard]] bool RenderUntil(Condition condition)
    {
        return WaitFor(
            [&] {
                Render(1);
                return condition();
            },
            kRenderDeadline);
    }

    // At about a frame a millisecond, as fast as a game, or at another pace.
    template <typename Condition>
    [[nodiscard]] bool RenderQuicklyUntil(Condition condition, milliseconds interval = milliseconds(1))
    {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point deadline = Clock::now() + kRenderDeadline;
        for (Clock::time_point frame = Clock::now(); !condition(); frame += interval)
        {
            if (Clock::now() > deadline)
                return false;
            std::this_thread::sleep_until(frame);
            Render(1);
        }
        return true;
    }

    void RenderQuicklyFor(milliseconds duration, milliseconds interval = milliseconds(1))
    {
        const auto end = std::chrono::steady_clock::now() + duration;
        EXPECT_TRUE(RenderQuicklyUntil([&] { return std::chrono::steady_clock::now() >= end; }, interval));
    }

    RecordedTrace StopWhileRenderingQuickly(Recording& recording, milliseconds interval = milliseconds(1))
    {
        recording.RequestStop();
        EXPECT_TRUE(RenderQuicklyUntil([&] { return !recording.IsRunning(); }, interval));
        return recording.Finish();
    }

    [[nodiscard]] bool RenderUntilStagesArrive(const Recording& recording)
    {
        return RenderUntil([&] { return HasStages(recording.SoFar()); });
    }

    RecordedTrace StopWhileRendering(Recording& recording)
    {
        recording.RequestStop();
        EXPECT_TRUE(RenderUntil([&] { return !recording.IsRunning(); }));
        return recording.Finish();
    }

    // Any session shows whole surfaces, on the boot clock, from no earlier than its beginning.
    static void ExpectStagesSince(uint64_t begin, const RecordedTrace& trace)
    {
        const std::vector<RenderStage> stages = RenderStagesOf(trace);
        ASSERT_FALSE(stages.empty());
        EXPECT_GT(stages.front().start, begin);
        EXPECT_LT(stages.back().End(), BootNanoseconds());
    }

    // The number of the first frame that this test began after the given time.
    size_t FirstFrameAfter(uint64_t bootNanoseconds) const
    {
        return std::upper_bound(m_frameStarts.begin(), m_frameStarts.end(), bootNanoseconds) - m_frameStarts.begin();
    }

    size_t LastFrame() const { return m_frameStarts.size() - 1; }

    // The frames that a trace shows, by number, each once for its main pass.
    std::vector<size_t> FramesIn(const RecordedTrace& trace) const
    {
        std::vector<size_t> frames;
        for (const RenderStage& stage : RenderStagesOf(trace))
        {
            if (stage.IsSurface() && stage.attributes.at("width") == std::to_string(kSize.width))
                frames.push_back(FirstFrameAfter(stage.start) - 1);
        }
        return frames;
    }

    // Fails the test unless the trace holds each frame from its first to its last once.
    static void ExpectNoFrameLost(const std::vector<size_t>& frames, const char* name)
    {
        ASSERT_FALSE(frames.empty()) << name;
        size_t lost = 0;
        for (size_t i = 1; i < frames.size(); ++i)
        {
            EXPECT_LT(frames[i - 1], frames[i]) << name;
            lost += frames[i] - std::min(frames[i], frames[i - 1] + 1);
        }
        EXPECT_EQ(lost, 0U) << name << " lost frames between frames " << frames.front() << " and " << frames.back();
        RecordProperty(std::string(name) + " lost frames", static_cast<int>(lost));
    }

private:
    std::optional<HeadlessDisplay> m_display;
    std::optional<HeadlessContext> m_context;
    std::optional<Scene> m_scene;
    uint64_t m_frame = 0;
    std::vector<uint64_t> m_frameStarts;  // on the boot clock
    bool m_contextEveryFrame = false;
    std::chrono::steady_clock::duration m_longestCreation{};
};

TEST_F(RenderingApplication, EveryFrameReachesTheTrace)
{
    constexpr int kFrames = 600;
    constexpr int kFramesInFlight = 3;
    StartService();
    Recording recording(kRenderStages, Recording::WithSharedMemory(4096));
    CreateContext();
    ASSERT_TRUE(WaitFor([] { return GpuRenderingStagesDataSource::sOutstandingStopClosures == 1; }));
    const uint64_t begin = BootNanoseconds();
    Render(kFrames);

    const RecordedTrace trace = recording.Stop();
    ExpectStagesSince(begin, trace);
    EXPECT_FALSE(HasLostPackets(trace));

    std::map<std::string, int> passes;
    const RenderStage* surface = nullptr;
    int stagesInside = 0;
    const std::vector<RenderStage> stages = RenderStagesOf(trace);
    for (const RenderStage& stage : stages)
    {
        if (stage.IsSurface())
        {
            ASSERT_TRUE(surface == nullptr || stage.start > surface->End());
            surface = &stage;
            ++passes[stage.attributes.at("width") + "x" + stage.attributes.at("height") + " " +
                     stage.attributes.at("renderMode")];
            continue;
        }
        ASSERT_TRUE(surface != nullptr && stage.start >= surface->start && stage.End() <= surface->End());
        ++stagesInside;
    }
    const auto everyFrame = testing::AllOf(testing::Ge(kFrames - kFramesInFlight), testing::Le(kFrames));
    EXPECT_THAT(passes, testing::ElementsAre(testing::Pair("32x24 Direct", everyFrame),
                                             testing::Pair("64x48 Direct", everyFrame)));
    EXPECT_GE(stagesInside, Scene::kPasses * (kFrames - kFramesInFlight));
}

TEST_F(RenderingApplication, OverlappingSessionsEachGetStages)
{
    StartService();
    CreateContext();
    Render(10);
    const uint64_t firstBegin = BootNanoseconds();
    Recording first(kRenderStages, Recording::kLive);
    ASSERT_TRUE(RenderUntilStagesArrive(first));
    Recording second(kRenderStages, Recording::kLive);
    ASSERT_TRUE(RenderUntilStagesArrive(second));

    ExpectStagesSince(firstBegin, StopWhileRendering(first));
    const uint64_t firstEnd = BootNanoseconds();
    ASSERT_TRUE(RenderUntil([&] { return RenderStagesOf(second.SoFar()).back().start > firstEnd; }));
    ExpectStagesSince(firstBegin, StopWhileRendering(second));
}

// An inner recording's set-up does not move the outer one's start, nor its stop the outer one's end. Each one
// that begins finds a few frames in flight, which the outer one must not lose; so two of them do.
TEST_F(RenderingApplication, ARecordingKeepsEveryFrameWhileOthersStartAndStopInsideIt)
{
    constexpr milliseconds kSpan{300};
    StartService();
    Recording outer(kRenderStages, Recording::WithSharedMemory(4096));
    CreateContext();
    ASSERT_TRUE(RenderQuicklyUntil([] { return DataSource::sActiveTraceSessions == 1; }));
    RenderQuicklyFor(kSpan);

    for (const char* name : {"first inner", "second inner"})
    {
        // The application goes on rendering while the recording begins, as it would with another recorder.
        Recording inner(kRenderStages, "", /*waitToBegin=*/false);
        ASSERT_TRUE(RenderQuicklyUntil([&] { return inner.HasBegun() && DataSource::sActiveTraceSessions == 2; }));
        const size_t begin = FirstFrameAfter(DataSource::sStartOfTraceMonotonicNanoseconds);
        RenderQuicklyFor(kSpan);
        const size_t end = LastFrame();
        const std::vector<size_t> frames = FramesIn(StopWhileRenderingQuickly(inner));
        ExpectNoFrameLost(frames, name);
        ASSERT_FALSE(frames.empty());
        EXPECT_LE(frames.front(), begin) << name;
        EXPECT_GE(frames.back(), end) << name;
        RenderQuicklyFor(kSpan);
    }
    const RecordedTrace trace = StopWhileRenderingQuickly(outer);
    EXPECT_FALSE(HasLostPackets(trace));
    ExpectNoFrameLost(FramesIn(trace), "outer");
}

// A short recording ends while another begins: during the padding of its trace to the shortest length, or while
// the trace is being stopped, which the application holds open by not rendering, as the stop waits for a frame.
// Each keeps every frame from its first to its last, and the short one has all of its own.
TEST_F(RenderingApplication, ARecordingThatBeginsAsAShortOneEndsKeepsEveryFrame)
{
    using std::chrono::steady_clock;
    constexpr milliseconds kFrame{5};
    constexpr milliseconds kShort{50};
    constexpr milliseconds kLonger{300};
    const struct
    {
        const char* name;
        milliseconds secondAfterFirst;  // after the first one's start; 0 for the stop's wait
    } cases[] = {{"padding 80 ms", milliseconds(80)},
                 {"padding 140 ms", milliseconds(140)},
                 {"padding 200 ms", milliseconds(200)},
                 {"stop", milliseconds(0)}};
    StartService();
    CreateContext();
    for (const auto& [name, secondAfterFirst] : cases)
    {
        SCOPED_TRACE(name);
        // The application creates a context, which starts the trace at the end of one of the next frames, so that
        // the short one finds it running.
        TimeToCreateAnotherContext();
        RenderQuicklyFor(kShort, kFrame);
        Recording first(kRenderStages, "", /*waitToBegin=*/false);
        ASSERT_TRUE(
            RenderQuicklyUntil([&] { return first.HasBegun() && DataSource::sActiveTraceSessions == 1; }, kFrame));
        const steady_clock::time_point firstStart = steady_clock::now();
        const size_t firstBegin = FirstFrameAfter(DataSource::sStartOfTraceMonotonicNanoseconds);
        RenderQuicklyFor(kShort, kFrame);
        const size_t firstEnd = LastFrame();
        first.RequestStop();

        std::optional<Recording> second;
        const auto secondIsActive = [&] { return second->HasBegun() && DataSource::sActiveTraceSessions == 1; };
        if (secondAfterFirst == milliseconds(0))
        {
            // A start, as a context creation asks for it, waits a moment for the profiler and gives up while the
            // poll thread is stopping the trace; once that is over, it starts the trace.
            ASSERT_TRUE(WaitFor([] { return DataSource::sActiveTraceSessions == 0; }));
            ZyvProfiler::Status start = ZyvProfiler::kStatusSuccess;
            ASSERT_TRUE(WaitFor([&] {
                start = DataSource::ZyvProfilerStartRenderingStagesTrace();
                return start == ZyvProfiler::kStatusTimedOut || start == ZyvProfiler::kStatusSuccess;
            }));
            ASSERT_EQ(start, ZyvProfiler::kStatusTimedOut);
            second.emplace(kRenderStages, "", /*waitToBegin=*/false);
            ASSERT_TRUE(WaitFor(secondIsActive));
        }
        else
        {
            RenderQuicklyFor(
                std::chrono::duration_cast<milliseconds>(firstStart + secondAfterFirst - steady_clock::now()), kFrame);
            second.emplace(kRenderStages, "", /*waitToBegin=*/false);
            ASSERT_TRUE(RenderQuicklyUntil(secondIsActive, kFrame));
        }
        RenderQuicklyFor(kLonger, kFrame);
        const size_t secondEnd = LastFrame();
        const std::vector<size_t> secondFrames = FramesIn(StopWhileRenderingQuickly(*second, kFrame));
        ASSERT_TRUE(RenderQuicklyUntil([&] { return !first.IsRunning(); }, kFrame));
        const std::vector<size_t> firstFrames = FramesIn(first.Finish());

        ExpectNoFrameLost(firstFrames, (std::string(name) + " first").c_str());
        ExpectNoFrameLost(secondFrames, (std::string(name) + " second").c_str());
        ASSERT_FALSE(firstFrames.empty() || secondFrames.empty());
        EXPECT_LE(firstFrames.front(), firstBegin);
        EXPECT_GE(firstFrames.back(), firstEnd);
        EXPECT_GE(secondFrames.back(), secondEnd);
        ASSERT_TRUE(RenderQuicklyUntil([] { return DataSource::sOutstandingStopClosures == 0; }, kFrame));
    }
}

// The trace is stopped at the end of each recording. Meanwhile the application renders on, and the trace that its
// contexts ask for starts again once the stop is over.
TEST_F(RenderingApplication, ContextsAreCreatedAtOnceWhileRecordingsEnd)
{
    StartService();
    CreateContext();
    CreateAContextEveryFrame();
    for (int i = 0; i < 4; ++i)
    {
        const uint64_t begin = BootNanoseconds();
        Recording recording(kRenderStages, Recording::kLive);
        ASSERT_TRUE(RenderUntilStagesArrive(recording));
        ExpectStagesSince(begin, StopWhileRendering(recording));
        ASSERT_TRUE(RenderUntil([] { return DataSource::sOutstandingStopClosures == 0; }));
    }
    const auto longest = std::chrono::duration_cast<std::chrono::microseconds>(LongestCreation());
    RecordProperty("longestCreationMicroseconds", static_cast<int>(longest.count()));
    EXPECT_LT(longest, kLongestCreation);
}

// A stop that finds the application idle is not confirmed by the shim, which leaves it in another state.
TEST_F(RenderingApplication, SessionsInARowEachGetStages)
{
    StartService();
    CreateContext();
    for (const bool idleAtStop : {false, true, false})
    {
        const uint64_t begin = BootNanoseconds();
        Recording recording(kRenderStages, Recording::kLive);
        ASSERT_TRUE(RenderUntilStagesArrive(recording));
        ExpectStagesSince(begin, idleAtStop ? recording.Stop() : StopWhileRendering(recording));
    }
}

TEST_F(RenderingApplication, TracingWorksWithAServiceThatComesLateAndIsRestarted)
{
    CreateContext();
    Render(10);

    StartService();
    const Recording lost(kRenderStages, Recording::kLive);
    ASSERT_TRUE(RenderUntilStagesArrive(lost));
    KillService();
    ASSERT_TRUE(RenderUntil([] { return GpuRenderingStagesDataSource::sOutstandingStopClosures == 0; }));

    StartService();
    const uint64_t begin = BootNanoseconds();
    Recording recording(kRenderStages, Recording::kLive);
    ASSERT_TRUE(RenderUntilStagesArrive(recording));
    ExpectStagesSince(begin, StopWhileRendering(recording));
}

TEST_F(RenderingApplication, RenderingGoesOnWhileTheSharedMemoryIsFull)
{
    StartService();
    Recording recording(kRenderStages, Recording::kLive + Recording::WithSharedMemory(16));
    CreateContext();
    ASSERT_TRUE(RenderUntilStagesArrive(recording));

    // Results trail the frames by an unknown time, so this is repeated until the trace shows a gap.
    ASSERT_TRUE(RenderUntil([&] {
        FreezeService();
        Render(100);
        ThawService();
        Render(100);
        return HasLostPackets(recording.SoFar());
    }));
    StopWhileRendering(recording);
}

TEST_F(RenderingApplication, StartsAndRendersUntracedWhenItsHostCannotConnect)
{
    // While this holds the name, the shim cannot listen.
    const ZyvStream::LocalAddress address;
    const int squatter = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(bind(squatter, address.Get(), address.Size()), 0);

    testing::internal::CaptureStderr();
    CreateContext();
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("The in-process host did not connect"));
    EXPECT_FALSE(GpuRenderingStagesDataSource::sDataSourceRegistered);

    // Without a host there is no trace to start, and nothing to wait for.
    EXPECT_LT(TimeToCreateAnotherContext(), std::chrono::milliseconds(500));
    Render(2);
    EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR});
    close(squatter);
}

TEST_F(TracedApplication, ExitsWithItsOwnStatusWithoutAService)
{
    ChildProcess scene({ZYV_SCENE, "--frames", "20", "--fps", "0", "--size", "64x48"});
    EXPECT_EQ(scene.Wait(kRenderDeadline), 0) << scene.Output();
    EXPECT_THAT(scene.Output(), HasSubstr("Starting tracing thread"));
}

TEST_F(TracedApplication, ExitsWithItsOwnStatusDuringASessionAndLeavesItsStages)
{
    StartService();
    Recording recording(kRenderStages, Recording::kLive);
    ChildProcess scene({ZYV_SCENE, "--frames", "0", "--fps", "500", "--size", "64x48"});
    ASSERT_TRUE(WaitFor([&] { return HasStages(recording.SoFar()); }, kRenderDeadline)) << scene.Output();
    scene.Signal(SIGTERM);
    EXPECT_EQ(scene.Wait(), 0) << scene.Output();
    EXPECT_FALSE(RenderStagesOf(recording.Stop()).empty());
}

}  // namespace
}  // namespace ZyvTest
