#pragma once

namespace ZyvDriver::Workstation
{

// The kinds of call that keep the renderer busy.
enum class Work
{
    Draw,
    InstancedDraw,
    Clear,
    Blit,
    Dispatch,
};

}  // namespace ZyvDriver::Workstation
