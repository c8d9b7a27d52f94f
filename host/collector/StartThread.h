#pragma once

#include <system_error>
#include <thread>
#include <utility>

namespace ZyvProfiler
{

// The thread is not joinable when the system had none to give.
template <typename Body>
std::thread StartThread(Body&& body)
{
    try
    {
        return std::thread(std::forward<Body>(body));
    }
    catch (const std::system_error&)
    {
        return {};
    }
}

inline void JoinIfStarted(std::thread& thread)
{
    if (thread.joinable())
        thread.join();
}

}  // namespace ZyvProfiler
