#pragma once

#include <chrono>
#include <thread>

namespace ZyvTest
{

// Long enough for a loaded machine under a sanitizer or an emulator. Only a failing test waits it out.
inline constexpr std::chrono::seconds kDeadline{20};

// Returns whether the condition came true before the deadline.
template <typename Condition>
[[nodiscard]] bool WaitFor(Condition&& condition, std::chrono::milliseconds limit = kDeadline)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace ZyvTest
