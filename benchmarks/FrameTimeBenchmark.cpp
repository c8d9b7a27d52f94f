// What an idle shim costs an application: the example scene's frame time with it, against the same driver alone.
#include "benchmarks/support/Goals.h"
#include "examples/scene/Scene.h"

#include <dlfcn.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace
{

constexpr double kGoal = 1.02;
constexpr ZyvExample::Size kSize{640, 360};

// A run is long enough that refilling the caches after the other process does not count as the cost of a frame.
constexpr int kFramesPerRun = 12;
constexpr int kRuns = 11;

// Two processes of one program differ a little through their memory layout, so several pairs are compared.
constexpr size_t kPairs = 21;

// The scene in a process of its own, since a process loads the shim once and for all.
class Application
{
public:
    // An empty level leaves the shim out.
    explicit Application(const std::string& level)
    {
        int ends[2] = {};
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0 || (m_pid = fork()) < 0)
            throw std::runtime_error("cannot start the scene");
        m_socket = ends[m_pid == 0 ? 0 : 1];
        close(ends[m_pid == 0 ? 1 : 0]);
        if (m_pid != 0)
            return;
        RenderOnRequest(level);
        _exit(EXIT_SUCCESS);
    }

    ~Application()
    {
        shutdown(m_socket, SHUT_RDWR);
        close(m_socket);
        waitpid(m_pid, nullptr, 0);
    }

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    void Run() const
    {
        if (!Signal() || !Await())
            throw std::runtime_error("the scene has ended");
    }

private:
    bool Signal() const { return send(m_socket, "", 1, MSG_NOSIGNAL) == 1; }

    bool Await() const
    {
        char signal = 0;
        return recv(m_socket, &signal, 1, 0) == 1;
    }

    void RenderOnRequest(const std::string& level) const
    {
        setenv("ZYV_DRIVER_LEVEL", level.c_str(), 1);
        // Mesa's worker threads would add more noise than the shim adds time.
        setenv("LP_NUM_THREADS", "0", 1);

        const ZyvExample::HeadlessDisplay display;
        const ZyvExample::HeadlessContext context(display, kSize);
        const ZyvExample::Scene scene(kSize);
        if (!level.empty() && dlopen(ZYV_LIBRARY, RTLD_LAZY | RTLD_NOLOAD) == nullptr)
            throw std::runtime_error("the driver did not load the shim");

        for (uint64_t frame = 0; Await(); Signal())
        {
            for (int count = 0; count < kFramesPerRun; ++count)
            {
                scene.Draw(frame++);
                context.Swap();
            }
            glFinish();
        }
    }

    pid_t m_pid = -1;
    int m_socket = -1;
};

double FrameTimeRatio(const std::string& level)
{
    std::array<double, kPairs> ratios{};
    for (double& ratio : ratios)
    {
        const Application alone("");
        const Application withShim(level);
        ratio = ZyvBenchmark::TimeRatio([&] { withShim.Run(); }, [&] { alone.Run(); }, kRuns);
    }
    std::sort(ratios.begin(), ratios.end());
    return ratios[kPairs / 2];
}

// The processes inherit this, so that all of them run on the same processor.
void StayOnThisProcessor()
{
    cpu_set_t only;
    CPU_ZERO(&only);
    CPU_SET(sched_getcpu(), &only);
    sched_setaffinity(0, sizeof(only), &only);
}

}  // namespace

int main()
{
    StayOnThisProcessor();
    for (const std::string level : {"2", "3"})
        ZyvBenchmark::Report("Frame time with the shim idle at level " + level + " / no shim", FrameTimeRatio(level),
                             kGoal);
    return ZyvBenchmark::ExitStatus();
}
