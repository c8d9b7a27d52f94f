// Streams 100,000 frames from an application to this process, to show that none is lost and that neither side grows.
#include "benchmarks/support/Goals.h"
#include "tests/host/collector/BurstScene.h"

#include <ZyvProfiler/ZyvProfilerGL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <span>
#include <utility>

using namespace ZyvProfiler;
using namespace ZyvTest;
using namespace std::chrono_literals;

namespace
{

// Ten bursts of this size make the 100,000 frames that main expects.
constexpr int kFramesPerBurst = 10'000;
constexpr int kBursts = 10;  // the first is the warm-up
// The growth is taken over the nine bursts after the warm-up, so 2 MiB allows about 23 bytes for
// each of their 90,000 frames.
constexpr double kAllowedGrowthMiB = 2;
constexpr auto kPollInterval = 5ms;
constexpr auto kBurstDeadline = 5min;

// The second field of statm is the resident set in pages: 256 pages of 4096 bytes give 1 MiB. If
// the file cannot be read, the result is 0.
double ResidentMiB(pid_t pid)
{
    long size = 0;
    long residentPages = 0;
    std::ifstream("/proc/" + std::to_string(pid) + "/statm") >> size >> residentPages;
    return static_cast<double>(residentPages * sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// Tells the frames of a burst from the idle ones by their number of passes. Each frame is one scope buffer.
class FrameCounter
{
public:
    // Surfaces of all contexts are taken as one sequence, and a frame may span several calls, as
    // m_passes carries over.
    void Add(const RenderingStagesData& results)
    {
        for (const zyvpRenderingStagesContext& context : results.contexts)
        {
            for (const zyvpRenderingStagesSurface& surface : std::span(context.surfaces, context.surfaceCount))
            {
                // This surface belongs to the new frame, so the old one is closed before the pass
                // is counted. A frame therefore counts only once another has begun, and the first
                // marker of all files an empty frame under 0, which no getter reads.
                if (surface.newFrame)
                    ++m_framesByPasses[std::exchange(m_passes, 0)];
                ++m_passes;
            }
        }
    }

    // Looking up a number of passes that has not occurred inserts a zero, which is why the getters
    // are not const.
    int BurstFrames() { return m_framesByPasses[ZyvExample::Scene::kPasses]; }
    int IdleFrames() { return m_framesByPasses[2 * ZyvExample::Scene::kPasses]; }
    // Keeps m_passes, so that a frame still open is counted in full later.
    void Restart() { m_framesByPasses.clear(); }

private:
    int m_passes = 0;  // of the frame that is still open
    std::map<int, int> m_framesByPasses;
};

class Stream
{
public:
    // Each step needs the one before it, and && stops at the first failure. Three idle frames have
    // to arrive before a burst may start, which shows that data flows; they are then forgotten.
    bool Start()
    {
        const auto connectMs = static_cast<unsigned int>(std::chrono::milliseconds(kDeadline).count());
        const bool streaming = m_profiler.Initialize("GPU") &&
                               m_profiler.SelectProcess(m_scene.Pid(), connectMs) == kStatusSuccess &&
                               m_profiler.StartRenderingStagesTrace() == kStatusSuccess &&
                               PollUntil([this] { return m_counter.IdleFrames() > 2; });
        m_counter.Restart();
        return streaming;
    }

    // Returns when the application has sent the burst. Its last frames may still be on their way,
    // so they are counted by a later poll or by Stop.
    bool RunBurst()
    {
        m_scene.StartBurst();
        return PollUntil([this] { return m_scene.IsBurstSent(); });
    }

    // Gives the number of burst frames that arrived.
    int Stop()
    {
        RenderingStagesData results;
        m_profiler.StopRenderingStagesTrace(results, m_resultsMutex);
        m_counter.Add(results);
        return m_counter.BurstFrames();
    }

    const BurstScene& Application() const { return m_scene; }

private:
    // Polls until the condition holds, the application ends or the deadline passes. Only the first
    // of these gives true.
    template <typename Condition>
    bool PollUntil(Condition&& condition)
    {
        const auto pollOnce = [&] {
            std::this_thread::sleep_for(kPollInterval);
            RenderingStagesData results;
            m_profiler.PollRenderingStagesTrace(results, m_resultsMutex, false);
            m_counter.Add(results);
            // A dead application also ends the wait, instead of using up the five minutes. The
            // check after WaitFor then turns that into a failure.
            return condition() || !m_scene.IsRunning();
        };
        return WaitFor(pollOnce, kBurstDeadline) && m_scene.IsRunning();
    }

    // Declared first, so that the application starts before the profiler is built and outlives it
    // at destruction.
    BurstScene m_scene{kFramesPerBurst};
    ZyvProfilerGL m_profiler{/*localMode=*/false, /*metricsDisabled=*/true};
    std::mutex m_resultsMutex;
    FrameCounter m_counter;
};

}  // namespace

int main()
{
    Stream stream;
    bool running = stream.Start() && stream.RunBurst();
    // The baseline comes after the first burst, when buffers and caches have reached their working
    // size.
    const double hostBefore = ResidentMiB(getpid());
    const double applicationBefore = ResidentMiB(stream.Application().Pid());

    double hostGrowth = 0;
    double applicationGrowth = 0;
    for (int burst = 1; running && burst < kBursts; ++burst)
    {
        running = stream.RunBurst();
        // The highest value after any burst counts, so memory that is given back later still
        // shows. Starting from 0 keeps a shrinking process from giving a negative growth.
        hostGrowth = std::max(hostGrowth, ResidentMiB(getpid()) - hostBefore);
        applicationGrowth = std::max(applicationGrowth, ResidentMiB(stream.Application().Pid()) - applicationBefore);
    }
    if (!running)
    {
        std::fprintf(stderr, "The application did not stream:\n%s", stream.Application().Output().c_str());
        return EXIT_FAILURE;
    }

    // Stop collects what is still outstanding, so it has to come after the last burst. Either
    // direction counts as a miss: 99,998 or 100,002 frames both give 2.
    ZyvBenchmark::Report("Streaming 100,000 frames: frames lost or doubled",
                         std::abs(kBursts * kFramesPerBurst - stream.Stop()), 0);
    ZyvBenchmark::Report("Streaming: host's growth after 10,000 frames, MiB", hostGrowth, kAllowedGrowthMiB);
    ZyvBenchmark::Report("Streaming: application's growth after 10,000 frames, MiB", applicationGrowth,
                         kAllowedGrowthMiB);
    return ZyvBenchmark::ExitStatus();
}
