/*
 * Renders idle frames until it is told to end, with a burst of frames for each request. The signal
 * handlers only change the atomics below, and the main loop acts on them between frames, so all GL
 * calls stay on one thread.
 */
#include "tests/host/collector/BurstScene.h"

#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>

using namespace ZyvExample;

namespace
{

// Only grows. The main loop compares it with the bursts done, so a request that arrives during a
// burst is served after it.
std::atomic<int> requestedBursts{0};
std::atomic<bool> pauseRequested{false};
std::atomic<bool> terminated{false};

// Makes no GL call until it is asked to go on.
void Pause()
{
    // std::endl flushes, so a reader of the output sees the line at once.
    std::cout << "paused" << std::endl;
    // Without the second check, SIGTERM could not end a paused program.
    while (pauseRequested && !terminated)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void RenderIdleFrame(const HeadlessContext& context, const Scene& scene)
{
    scene.Draw(0);
    scene.Draw(0);
    context.Swap();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void RenderBurst(const HeadlessContext& context, const Scene& scene, int frames)
{
    for (int frame = 0; frame < frames; ++frame)
    {
        scene.Draw(frame);
        context.Swap();
    }
    // The shim may send a frame only during the next one.
    RenderIdleFrame(context, scene);
    RenderIdleFrame(context, scene);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3)
        return 2;
    const std::chrono::milliseconds ending(argc == 3 ? std::stoi(argv[2]) : 0);
    std::signal(SIGUSR1, [](int) { ++requestedBursts; });
    std::signal(SIGUSR2, [](int) { pauseRequested = !pauseRequested; });
    std::signal(SIGTERM, [](int) { terminated = true; });

    const HeadlessDisplay display;
    const HeadlessContext context(display, ZyvTest::kBurstSceneSize);
    const Scene scene(ZyvTest::kBurstSceneSize);
    for (int bursts = 0; !terminated;)
    {
        // Read only here, so a pause requested during a burst waits until that burst is sent.
        if (pauseRequested)
            Pause();
        RenderIdleFrame(context, scene);
        if (bursts < requestedBursts)
        {
            RenderBurst(context, scene, std::stoi(argv[1]));
            std::cout << "burst " << ++bursts << " sent" << std::endl;
        }
    }
    if (ending.count() == 0)
        return 0;
    for (const auto end = std::chrono::steady_clock::now() + ending; std::chrono::steady_clock::now() < end;)
        RenderIdleFrame(context, scene);
    std::cout << "ended" << std::endl;
}
