// This process as the host of real applications, which render on Mesa under the shim.
#include "host/collector/connection/ShimConnection.h"
#include "protocol/Endpoints.h"
#include "protocol/FrameKind.h"
#include "tests/host/collector/BurstScene.h"
#include "tests/host/collector/EventRecorder.h"
#include "tests/host/collector/ProfilerFixture.h"
#include "tests/shim/support/TestHost.h"
#include "tests/support/ChildProcess.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <csignal>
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

// A host in a process of its own traces the applications in `mode`, and is killed as a host crashes, without a word.
void KillAHostThatTraces(std::initializer_list<BurstScene*> scenes, const char* mode, bool pauseFirst = false)
{
    ChildProcess host({ZYV_TRACE_HOST, mode, std::to_string(scenes.size())});
    ASSERT_TRUE(WaitFor([&] {
        return std::all_of(scenes.begin(), scenes.end(), [&](const BurstScene* scene) {
            return host.Output().find("tracing " + std::to_string(scene->Pid()) + "\n") != std::string::npos;
        });
    })) << host.Output();
    for (BurstScene* scene : scenes)
        ASSERT_TRUE(!pauseFirst || scene->Pause()) << scene->Output();
    host.Signal(SIGKILL);
    ASSERT_EQ(host.Wait(), 128 + SIGKILL);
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

// A host of applications that render under the shim, with what its tests share.
class LiveHost : public ProfilerFixture
{
protected:
    LiveHost() : ProfilerFixture(/*localMode=*/false) {}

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

class LiveTrace : public LiveHost, public InEitherMode
{
protected:
    LiveTrace() { EXPECT_TRUE(profiler.Initialize("")); }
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

// The application traces from its start, as its scopetest switch asks. A trace that a host left when it went is not
// such a trace: the shim ends that one itself.
TEST(IdleHost, KeepsNothingOfATraceThatItDidNotStartAndStopsIt)
{
    const TemporaryFolder device;
    const BurstScene scene(1, 3, {"DEBUG_EGL_PROFILER_SCOPETEST=true", "ZYV_DEVICE_ROOT=" + device.Path().string()});
    const auto pid = static_cast<uint32_t>(scene.Pid());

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
    EventsOverTwoReports(events, scene);
    EXPECT_EQ(CountMessages(*log, received), buffers);
    EXPECT_EQ(kept(), 0U);
}

TEST(IdleHost, IsSentNothingOfTheTraceOfAKilledHost)
{
    BurstScene scene(1);
    ASSERT_NO_FATAL_FAILURE(KillAHostThatTraces({&scene}, "stages"));

    EventRecorder events;
    const ShimConnection idle(&events, nullptr, /*localMode=*/false);
    const std::vector<std::string> heard = EventsOverTwoReports(events, scene);
    EXPECT_THAT(heard, Contains(StartsWith("connected " + std::to_string(scene.Pid()) + " ")));
    EXPECT_THAT(heard, Each(Not(AnyOf(StartsWith("buffer "), StartsWith("finished ")))));
}

// The shim ends the trace of a host that has gone, and the stop waits for the application's next frame. A host whose
// first command is a stop, sent meanwhile, hears it confirmed once and gets nothing of the trace that it did not start.
TEST(NextHost, WhoseFirstCommandIsAStopHearsItConfirmedOnceAndGetsNothingOfTheTraceOfAKilledHost)
{
    BurstScene scene(1);
    ASSERT_NO_FATAL_FAILURE(KillAHostThatTraces({&scene}, "stages", /*pauseFirst=*/true));

    TestHost next(ConnectOverTcp());
    next.Command(ZyvStream::kTokenScopeStop);
    scene.Resume();
    next.Take(ZyvStream::kTokenScopeStopped);

    // Over two more reports of the application's activity, which it makes as it renders.
    next.TakeAll(ZyvStream::kTokenContextActivity);
    next.Take(ZyvStream::kTokenContextActivity);
    next.Take(ZyvStream::kTokenContextActivity);
    EXPECT_THAT(next.TakeAll(ZyvStream::kTokenScopeStopped), IsEmpty());
    EXPECT_THAT(next.TakeAll(ZyvStream::kTokenScopeBuffer), IsEmpty());
}

// The process's shim ends the trace and resets its delimiters when the connection breaks: the host sets it up again.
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

// The burst reaches this host, and the connection breaks before a poll has taken it. The polls then follow the
// process's new connection, and must still hand over what came by the old one.
TEST_P(LiveTrace, KeepsTheFramesThatCameBeforeTheConnectionBrokeInMidTrace)
{
    log = LogRecorder::Install(CoreUtils::LogLevel::Debug);
    BurstScene scene(kFrames);
    ASSERT_NO_FATAL_FAILURE(Select(scene));
    ASSERT_EQ(profiler.StartRenderingStagesTrace(), kStatusSuccess);
    ASSERT_NO_FATAL_FAILURE(PollUntilStreaming(scene));

    // No poll from the burst until the connection is back. Buffers go out in order: two that come after the burst is
    // drawn follow it.
    const std::string received = PidTag(scene) + "Received GPUScopeAPI buffer";
    scene.StartBurst();
    ASSERT_TRUE(WaitFor([&] { return scene.IsBurstSent(); })) << scene.Output();
    const size_t buffers = CountMessages(*log, received);
    ASSERT_TRUE(WaitFor([&] { return CountMessages(*log, received) >= buffers + 2; })) << scene.Output();
    CutConnectionsToShims();

    const std::string connected = PidTag(scene) + "Completed a connection to process";
    ASSERT_TRUE(WaitFor([&] { return CountMessages(*log, connected) == 2; })) << scene.Output();
    EXPECT_EQ(StopStages(), kStatusSuccess);
    ExpectBurst(scene, kFrames);
    ExpectOrderlyExit(scene);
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
        events, scene, [&](const auto& sofar) { return CountStartingWith(sofar, "connected" + tail + " ") != 0; });
    ASSERT_THAT(heard, Contains("disconnected" + tail));
    EXPECT_THAT(EventsOverTwoReports(events, scene), Each(Not(StartsWith("buffer "))));
}

// A host in a process of its own traces both applications in one mode and is killed; this one then traces them in
// the other as soon as they are connected, as a user's host does, waiting for nothing that the killed one left. The
// applications dump what they trace, in which the mode of each block can be read. They render on throughout, or
// pause from before the kill to this host's start, as applications that draw only on demand: the start then always
// reaches a shim whose old trace has not seen a frame since its host went.
class LiveTraceAfterAKilledHost : public LiveHost, public WithParamInterface<bool>
{
public:
    static std::string Name(const TestParamInfo<bool>& info) { return info.param ? "WhilePaused" : "WhileRendering"; }

protected:
    LiveTraceAfterAKilledHost() { std::filesystem::create_directories(device.Path() / "data/vendor/gpu"); }

    void TakeOverFromAKilledHost(const char* killedMode, const std::function<Status()>& start)
    {
        const bool pause = GetParam();
        ASSERT_NO_FATAL_FAILURE(KillAHostThatTraces({&first, &second}, killedMode, pause));
        ASSERT_TRUE(profiler.Initialize(""));
        ASSERT_NO_FATAL_FAILURE(Select(first));
        ASSERT_NO_FATAL_FAILURE(Select(second));
        ASSERT_EQ(start(), kStatusSuccess);
        if (pause)
        {
            first.Resume();
            second.Resume();
        }
    }

    void StartBursts()
    {
        first.StartBurst();
        second.StartBurst();
    }

    bool AreBurstsSent() const { return first.IsBurstSent() && second.IsBurstSent(); }

    // The mode of each block that the application has traced, each run of one mode given once.
    std::vector<uint32_t> TracedModes(const BurstScene& scene) const
    {
        std::vector<uint32_t> modes;
        for (const std::filesystem::path& file : device.Files())
        {
            if (file.filename().string().find("_" + std::to_string(scene.Pid()) + "_") == std::string::npos)
                continue;
            const std::vector<uint8_t> blocks = ReadFile(file);
            ZyvStream::ByteReader reader(blocks);
            while (const auto start = ZyvStream::ByteReader(reader.Rest()).Read<std::array<uint32_t, 3>>())
            {
                const auto [size, version, mode] = *start;
                if (size == 0 || !reader.Take(size))
                    break;
                if (modes.empty() || modes.back() != mode)
                    modes.push_back(mode);
            }
        }
        return modes;
    }

    const TemporaryFolder device;
    BurstScene first{kFrames, /*level=*/2, Dumping()};
    BurstScene second{kFrames + 5, /*level=*/2, Dumping()};

private:
    std::vector<std::string> Dumping() const
    {
        return {"DEBUG_EGL_PROFILER_DUMPSCOPEDATA=true", "ZYV_DEVICE_ROOT=" + device.Path().string()};
    }
};
INSTANTIATE_TEST_SUITE_P(, LiveTraceAfterAKilledHost, Bool(), LiveTraceAfterAKilledHost::Name);

TEST_P(LiveTraceAfterAKilledHost, HasTheDrawsOfEveryFrame)
{
    ASSERT_NO_FATAL_FAILURE(
        TakeOverFromAKilledHost("stages", [&] { return profiler.StartDrawcallTrace(&kAnyMetric, 1); }));

    std::vector<uint64_t> ids(Scene::kClears + Scene::kDraws);
    std::iota(ids.begin(), ids.end(), 1);
    std::vector<uint64_t> idleIds(2 * ids.size());
    std::iota(idleIds.begin(), idleIds.end(), 1);
    const auto idleFrames = [&](const BurstScene& scene) {
        return FramesOfLength(DrawIdsOf(drawcalls, scene.Pid()), idleIds.size()).size();
    };
    const auto poll = [&] { EXPECT_EQ(profiler.PollDrawcallTrace(drawcalls, false), kStatusSuccess); };
    ASSERT_TRUE(WaitFor([&] { return poll(), idleFrames(first) > 2 && idleFrames(second) > 2; }))
        << idleFrames(first) << " and " << idleFrames(second) << " frames with their draws";
    StartBursts();
    ASSERT_TRUE(WaitFor([&] { return poll(), AreBurstsSent(); }));
    EXPECT_EQ(profiler.StopDrawcallTrace(drawcalls), kStatusSuccess);

    for (const auto& [scene, frames] : {std::pair(&first, kFrames), std::pair(&second, kFrames + 5)})
    {
        const DrawIds traced = DrawIdsOf(drawcalls, scene->Pid());
        EXPECT_EQ(FramesOfLength(traced, ids.size()), DrawIds(frames, ids));
        EXPECT_THAT(traced, Each(AnyOf(ids, idleIds)));
        EXPECT_THAT(TracedModes(*scene),
                    ElementsAre(ZyvStream::kScopeModeRenderingStages, ZyvStream::kScopeModeDrawcalls));
    }
}

TEST_P(LiveTraceAfterAKilledHost, HasThePassesOfEveryFrame)
{
    ASSERT_NO_FATAL_FAILURE(TakeOverFromAKilledHost("drawcalls", [&] { return profiler.StartRenderingStagesTrace(); }));

    ASSERT_NO_FATAL_FAILURE(PollUntilStreaming(first));
    ASSERT_NO_FATAL_FAILURE(PollUntilStreaming(second));
    StartBursts();
    ASSERT_TRUE(WaitFor([&] { return PollStages() == kStatusSuccess && AreBurstsSent(); }));
    EXPECT_EQ(StopStages(), kStatusSuccess);

    for (const auto& [scene, frames] : {std::pair(&first, kFrames), std::pair(&second, kFrames + 5)})
    {
        ExpectBurst(*scene, frames);
        EXPECT_THAT(TracedModes(*scene),
                    ElementsAre(ZyvStream::kScopeModeDrawcalls, ZyvStream::kScopeModeRenderingStages));
    }
}

}  // namespace
