#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace ZyvProfiler
{

// Runs a pass whenever it is signalled, and at least once a second.
class ProcessingThread
{
public:
    ~ProcessingThread() { Stop(); }

    // It is not running afterwards when the system had no thread to give.
    void Start(std::function<void()> pass);
    // Waits for the pass that is under way.
    void Stop();

    // These two are for any thread.
    void Signal();
    bool IsRunning() const { return m_running; }

private:
    void Run(const std::function<void()>& pass);
    void WaitForSignal();

    std::atomic<bool> m_running{false};
    std::thread m_thread;

    std::mutex m_mutex;  // guards the flag; nests in a capture buffer's filling lock, and nothing nests in it
    std::condition_variable m_signal;
    bool m_signalled = false;
};

}  // namespace ZyvProfiler
