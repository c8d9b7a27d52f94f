// A program whose frames can be counted exactly, although nobody can tell at which frame a trace begins.
//
// `burst_scene N` idles in frames that hold the example scene twice. On each SIGUSR1 it renders N frames that hold it
// once, as fast as it can, and prints a line when the shim has sent them all. SIGTERM ends it.
#pragma once

#include "examples/scene/Scene.h"
#include "tests/support/ChildProcess.h"

#include <csignal>
#include <string>

namespace ZyvTest
{

inline constexpr ZyvExample::Size kBurstSceneSize = {32, 24};

// Runs that program under the shim.
class BurstScene : public ChildProcess
{
public:
    explicit BurstScene(int framesPerBurst, int level = 3)
        : ChildProcess({ZYV_BURST_SCENE, std::to_string(framesPerBurst)}, {"ZYV_DRIVER_LEVEL=" + std::to_string(level)})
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

private:
    int m_bursts = 0;
};

}  // namespace ZyvTest
