// A program whose frames can be counted exactly, although nobody can tell at which frame a trace begins.
//
// `burst_scene N [MS]` idles in frames that hold the example scene twice. On each SIGUSR1 it renders N frames that hold
// it once, as fast as it can, and prints a line when the shim has sent them all. SIGUSR2 pauses it, as an application
// that draws only on demand, and makes it go on again. SIGTERM ends it; given MS, only once it has gone on idling for
// that many milliseconds, as a program that takes a while to end, and then it prints "ended" last.
#pragma once

#include "examples/scene/Scene.h"
#include "tests/support/ChildProcess.h"

#include <csignal>
#include <string>
#include <utility>
#include <vector>

namespace ZyvTest
{

inline constexpr ZyvExample::Size kBurstSceneSize = {32, 24};

// Runs that program under the shim.
class BurstScene : public ChildProcess
{
public:
    // `variables` are added to its environment, as "NAME=value".
    explicit BurstScene(int framesPerBurst, int level = 3, std::vector<std::string> variables = {})
        : ChildProcess({ZYV_BURST_SCENE, std::to_string(framesPerBurst)}, WithLevel(level, std::move(variables)))
    {
    }

    // Only once the program is known to be rendering.
    void StartBurst()
    {
        ++m_bursts;
        Signal(SIGUSR1);
    }

    bool IsBurstSent() const
    {
        return Output().find("burst " + std::to_string(m_bursts) + " sent") != std::string::npos;
    }

    // Returns once it makes no more GL calls.
    [[nodiscard]] bool Pause()
    {
        ++m_pauses;
        Signal(SIGUSR2);
        return WaitFor([&] { return CountOf("paused\n") == m_pauses; });
    }

    void Resume() const { Signal(SIGUSR2); }

private:
    static std::vector<std::string> WithLevel(int level, std::vector<std::string> variables)
    {
        variables.push_back("ZYV_DRIVER_LEVEL=" + std::to_string(level));
        return variables;
    }

    size_t CountOf(const std::string& line) const
    {
        const std::string output = Output();
        size_t count = 0;
        for (size_t at = output.find(line); at != std::string::npos; at = output.find(line, at + 1))
            ++count;
        return count;
    }

    int m_bursts = 0;
    size_t m_pauses = 0;
};

}  // namespace ZyvTest
