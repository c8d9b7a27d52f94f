#pragma once

#include <chrono>

namespace ZyvDriver::Workstation
{

// What stands in for the GPU's clock.
using Clock = std::chrono::steady_clock;

}  // namespace ZyvDriver::Workstation
