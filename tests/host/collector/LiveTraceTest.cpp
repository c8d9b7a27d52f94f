// This process as the host of real applications, which render on Mesa under the shim.
#include "host/collector/connection/ShimConnection.h"
#include "protocol/Endpoints.h"
#include "protocol/FrameKind.h"
#include "tests/host/collector/Applications.h"
#include "tests/host/collector/BurstScene.h"
#include "tests/host/collector/EventRecorder.h"
#include "tests/host/collector/ProfilerFixture.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <filesystem>
#include <numeric>

using namespace ZyvProfiler;
using namespace ZyvTest;
using namespace testing;
using ZyvExample::Scene;

namespace
{

constexpr int kFrames = 25;

using Frame = std::vector<zyvpRenderingStagesSurface>;

template <typename Frames>
Frames FramesOfLength(Frames frames, size_t length)
{
    std::erase_if(frames, [length](const auto& frame) { return frame.size() != length; });
    return frames;
}

int64_t WallClockUs()
{
    return std::chrono::system_clock::now().time_since_epoch() / std::chrono::microseconds(1);
}

size_t CountMessages(const LogRecorder& log, const std::string& start)
{
    const std::vector<std::string> lines = log.Lines();
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.find(": " + start) != std::string::npos; });
}

std::string PidTag(const ChildProcess& application)
{
    return "[pid:" + std::to_string(application.Pid()) + "] ";
}

// Starts a trace in the application and goes as a host that crashes goes, without a word. The trace runs on.
void LeaveATraceRunning(const BurstScene& scene, uint32_t scopeMode)
{
    const auto pid = static_cast<uint32_t>(scene.Pid());
    Applications applications;
    ShimConnection crashed(&applications, nullptr, /*localMode=*/false);
    ASSERT_TRUE(WaitFor([&] { return applications.IsConnected(pid); })) << scene.Output();
    crashed.StartCapture(pid, kCaptureScopeTrace, scopeMode, false);
    ASSERT_TRUE(WaitFor([&] { return applications.Buffers(pid) > 0; })) << scene.Output();
}

// Shuts down this process's connections to the shims, as a network fault does, or a shim that lets go of a host that
// has not read in time. Both ends see the end, and the shim listens again.
void CutConnectionsToShims()
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    {
        const int socket = std::stoi(entry.path().filename());
        sockaddr_in peer = {};
        socklen_t length = sizeof(peer);
        if (getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &length) == 0 && peer.sin_family == AF_INET &&
            ntohs(peer.sin_port) == ZyvStream::kServerPort)
            shutdown(socket, SHUT_RDWR);
    }
}

size_t CountStartingWith(const EventRecorder::Events& events, const std::string& start)
{
    return std::count_if(events.begin(), events.end(),
                         [&](const std::string& event) { return event.starts_with(start); });
}

// What the listener heard from now until it had heard enough.
template <typename Enough>
EventRecorder::Events HeardUntil(EventRecorder& events, const ChildProcess& application, Enough&& enough)
{
    EventRecorder::Events heard;
    EXPECT_TRUE(WaitFor([&] {
        for (std::string& event : events.Take())
            heard.push_back(std::move(event));
        return enough(heard);
    })) << application.Output();
    return heard;
}

// Until the application had reported its activity twice, which it does as it renders.
EventRecorder::Events EventsOverTwoReports(EventRecorder& events, const ChildProcess& application)
{
    const std::string report = "activity " + std::to_string(application.Pid()) + " ";
    return HeardUntil(events, application, [&](const auto& heard) { return CountStartingWith(heard, report) >= 2; });
}

class LiveTrace : public ProfilerFixture, public InEitherMode
{
protected:
    explicit LiveTrace(bool initialize = true) : ProfilerFixture(/*localMode=*/false)
    {
        if (initialize)
        {
            EXPECT_TRUE(profiler.Initialize(""));
        }
    }

    void Select(const BurstScene& scene)
    {
        ASSERT_EQ(profiler.SelectProcess(scene.Pid(), kDeadlineMs), kStatusSuccess) << scene.Output();
    }

    std::vector<Frame> FramesOf(const BurstScene& scene) const
    {
        std::vector<Frame> frames;
        for (const zyvpRenderingStagesSurface& surface : SurfacesOf(stages, scene.Pid()))
        {
            if (surface.newFrame || frames.empty())
                frames.emplace_back();
            frames.back().push_back(surface);
        }
        return frames;
    }

    // Until the idle frames come through whole. What came before is dropped: a shim that has seen too few swaps takes
    // the clears for the ends of frames.
    void PollUntilStreaming(const BurstScene& scene)
    {
        ASSERT_TRUE(WaitFor([&] {
            return PollStages() == kStatusSuccess && FramesOfLength(FramesOf(scene), 2 * Scene::kPasses).size() > 2;
        }));
        stages = {};
    }

    void ExpectBurst(const BurstScene& scene, int frameCount) const
    {
        const std::vector<Frame> frames = FramesOfLength(FramesOf(scene), Scene::kPasses);
        ASSERT_THAT(frames, SizeIs(frameCount));
        const auto [width, height] = kBurstSceneSize;
        for (const Frame& frame : frames)
        {
            EXPECT_THAT(std::tuple(frame[0].width, frame[0].height, frame[1].width, frame[1].height),
                        FieldsAre(width / 2, height / 2, width, height));
            EXPECT_LT(frame[0].end, frame[1].start);
            for (const zyvpRenderingStagesSurface& surface : frame)
            {
                ASSERT_EQ(surface.stageCount, 1U);
                EXPECT_THAT(*surface.stages, FieldsAre(Ge(surface.start), Le(surface.end), kZyvpStageRender, nullptr));
                EXPECT_NEAR(static_cast<double>(surface.start), static_cast<double>(WallClockUs()), 120e6);
            }
        }
    }

    // Traces the draws of one burst, which needs an application that wraps them.
    void ExpectDrawcallBurst(BurstScene& scene)
    {
        std::vector<uint64_t> ids(Scene::kClears + Scene::kDraws);
        std::iota(ids.begin(), ids.end(), 1);
        const auto polledFrames = [&](size_t length) {
            EXPECT_EQ(profiler.PollDrawcallTrace(drawcalls, false), kStatusSuccess);
            return FramesOfLength(DrawIdsOf(drawcalls, scene.Pid()), length);
        };
        ASSERT_EQ(profiler.StartDrawcallTrace(&kAnyMetric, 1), kStatusSuccess);
        ASSERT_TRUE(WaitFor([&] { return polledFrames(2 * ids.size()).size() > 2; }));
        drawcalls = {};
        scene.StartBurst();
        ASSERT_TRUE(WaitFor([&] { return polledFrames(ids.size()), scene.IsBurstSent(); }));
        EXPECT_EQ(profiler.StopDrawcallTrace(drawcalls), kStatusSuccess);
        EXPECT_EQ(FramesOfLength(DrawIdsOf(drawcalls, scene.Pid()), ids.size()), DrawIds(kFrames, ids));
    }

    static void ExpectOrderlyExit(BurstScene& scene)
    {
        scene.Signal(SIGTERM);
        EXPECT_EQ(scene.Wait(), 0) << scene.Output();
    }
};
INSTANTIATE_TEST_SUITE_P(, LiveTrace, Bool(), InEitherMode::Name);

TEST_P(LiveTrace, GivesTheDrawsAndThenThePassesOfEveryFrame)
{
    BurstScene scene(kFrames, /*level=*/2);
    ASSERT_NO_FATAL_FAILURE(Select(scene));

    ASSERT_NO_FATAL_FAILURE(ExpectDrawcallBurst(scene));

    ASSERT_EQ(profiler.StartRenderingStagesTrace(), kStatusSuccess);
    ASSERT_NO_FATAL_FAILURE(PollUntilStreaming(scene));
    scene.StartBurst();
    ASSERT_TRUE(WaitFor([&] { return PollStages() == kStatusSuccess && scene.IsBurstSent(); }));
    EXPECT_EQ(StopStages(), kStatusSuccess);
    ExpectBurst(scene, kFrames);
    ExpectOrderlyExit(scene);
}

TEST_P(LiveTrace, OfTwoApplicationsKeepsTheFramesOfOneThatIsKilled)
{
    BurstScene survivor(kFrames);
    BurstScene victim(kFrames + 5);
    ASSERT_NO_FATAL_FAILURE(Select(survivor));
    ASSERT_NO_FATAL_FAILURE(Select(victim));
    ASSERT_EQ(profiler.StartRenderingStagesTrace(), kStatusSuccess);
    ASSERT_NO_FATAL_FAILURE(PollUntilStreaming(survivor));
    ASSERT_NO_FATAL_FAILURE(PollUntilStreaming(victim));

    // No poll from here on: the victim dies with its burst still in the host's buffers.
    survivor.StartBurst();
    victim.StartBurst();
    ASSERT_TRUE(WaitFor([&] { return survivor.IsBurstSent() && victim.IsBurstSent(); }));
    victim.Signal(SIGKILL);
    ASSERT_TRUE(WaitFor([&] { return Available() == std::vector{survivor.Pid()}; }));

    EXPECT_EQ(StopStages(), kStatusSuccess);
    ExpectBurst(survivor, kFrames);
    ExpectBurst(victim, kFrames + 5);
    ExpectOrderlyExit(survivor);
}

TEST(IdleHost, KeepsNothingOfATraceThatACrashedHostLeftRunningAndStopsIt)
{
    const BurstScene scene(1);
    const auto pid = static_cast<uint32_t>(scene.Pid());
    ASSERT_NO_FATAL_FAILURE(LeaveATraceRunning(scene, ZyvStream::kScopeModeRenderingStages));

    const std::shared_ptr<LogRecorder> log = LogRecorder::Install(CoreUtils::LogLevel::Debug);
    const std::string received = PidTag(scene) + "Received GPUScopeAPI buffer";
    const std::string confirmed = PidTag(scene) + "Received a trace end confirmation.";
    EventRecorder events;
    ShimConnection idle(&events, nullptr, /*localMode=*/false);
    const auto kept = [&] {
        CapturedBuffer batch;
        idle.SwapCaptureBuffer(pid, &batch);
        return batch.size;
    };
    // Until the application takes the stop, at its next frame, one more buffer may come.
    ASSERT_TRUE(WaitFor([&] { return CountMessages(*log, confirmed) != 0 || CountMessages(*log, received) > 2; }))
        << scene.Output();
    ASSERT_GT(CountMessages(*log, received), 0U);
    ASSERT_EQ(kept(), 0U);
    ASSERT_TRUE(WaitFor([&] { return CountMessages(*log, confirmed) != 0; }));

    // The application goes on rendering, and sends nothing more of the trace.
    const size_t buffers = CountMessages(*log, received);
    events.Take();
    size_t reports = 0;
    ASSERT_TRUE(WaitFor([&] {
        for (const std::string& event : events.Take())
            reports += event.starts_with("activity " + std::to_string(pid) + " ");
        return reports >= 2;
    })) << scene.Output();
    EXPECT_EQ(CountMessages(*log, received), buffers);
    EXPECT_EQ(kept(), 0U);
}

// Its own trace begins afresh, in its own mode: one that joined the trace left running would be of rendering stages.
class LiveTraceAfterACrashedHost : public LiveTrace
{
protected:
    LiveTraceAfterACrashedHost() : LiveTrace(/*initialize=*/false) {}
};
INSTANTIATE_TEST_SUITE_P(, LiveTraceAfterACrashedHost, Bool(), InEitherMode::Name);

TEST_P(LiveTraceAfterACrashedHost, HasEveryFrameOfItsOwnTrace)
{
    BurstScene scene(kFrames, /*level=*/2);
    ASSERT_NO_FATAL_FAILURE(LeaveATraceRunning(scene, ZyvStream::kScopeModeRenderingStages));
    ASSERT_TRUE(profiler.Initialize(""));
    ASSERT_NO_FATAL_FAILURE(Select(scene));
    ASSERT_TRUE(WaitFor([&] { return CountMessages(*log, PidTag(scene) + "Received a trace end confirmation.") != 0; }))
        << scene.Output();

    ASSERT_NO_FATAL_FAILURE(ExpectDrawcallBurst(scene));
    ExpectOrderlyExit(scene);
}

// The process's shim resets its delimiters when the connection breaks: the host sets the trace up again.
TEST_P(LiveTrace, KeepsItsDelimitersInAProcessWhoseConnectionComesBackInMidTrace)
{
    const BurstScene scene(kFrames);
    profiler.SetFrameDelimiters(ZyvStream::kFrameKindClear);  // each pass is a frame of its own
    ASSERT_NO_FATAL_FAILURE(Select(scene));
    ASSERT_EQ(profiler.StartRenderingStagesTrace(), kStatusSuccess);
    const auto passesAfter = [&](size_t count) {
        return WaitFor(
            [&] { return PollStages() == kStatusSuccess && SurfacesOf(stages, scene.Pid()).size() > count; });
    };
    // Each pass is a frame, but for one where a session begins: its first pass has no boundary in front of it, and
    // joins the pass before, which may be one from before the cut that the processing thread hands over late.
    const auto expectFramesOfOnePass = [&] {
        const std::vector<Frame> frames = FramesOf(scene);
        ASSERT_GT(frames.size(), 4U);
        EXPECT_LE(std::count_if(frames.begin(), frames.end(), [](const Frame& frame) { return frame.size() != 1; }), 1);
    };
    ASSERT_TRUE(passesAfter(4 * Scene::kPasses)) << scene.Output();
    expectFramesOfOnePass();

    stages = {};
    CutConnectionsToShims();
    const std::string connected = PidTag(scene) + "Completed a connection to process";
    ASSERT_TRUE(WaitFor([&] { return CountMessages(*log, connected) == 2; })) << scene.Output();
    ASSERT_TRUE(passesAfter(4 * Scene::kPasses)) << scene.Output();
    EXPECT_EQ(StopStages(), kStatusSuccess);
    expectFramesOfOnePass();
}

// Were it traced again, the buffers would be kept, as those of this host's own trace.
TEST(StoppedTrace, IsNotStartedAgainWhenTheConnectionComesBack)
{
    const BurstScene scene(1);
    const auto pid = static_cast<uint32_t>(scene.Pid());
    const std::string tail = " " + std::to_string(pid);
    EventRecorder events;
    ShimConnection connection(&events, nullptr, /*localMode=*/false);
    ASSERT_TRUE(WaitFor([&] { return connection.Held().listedPids == 1; })) << scene.Output();
    connection.StartCapture(pid, kCaptureScopeTrace, ZyvStream::kScopeModeRenderingStages, false);
    ASSERT_TRUE(events.WaitForEvent("buffer" + tail)) << scene.Output();
    connection.StopCapture(pid);
    ASSERT_TRUE(events.WaitForEvent("finished" + tail)) << scene.Output();

    events.Take();
    CutConnectionsToShims();
    const EventRecorder::Events heard = HeardUntil(
        events, scene, [&](const auto& heard) { return CountStartingWith(heard, "connected" + tail + " ") != 0; });
    ASSERT_THAT(heard, Contains("disconnected" + tail));
    EXPECT_THAT(EventsOverTwoReports(events, scene), Each(Not(StartsWith("buffer "))));
}

}  // namespace
