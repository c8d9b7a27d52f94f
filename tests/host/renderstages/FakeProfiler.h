/*
 * Hands a test's queued results to the code that drives the profiler, one per poll or stop and
 * oldest first, while a trace is running. Starting a trace also takes the selection, and stopping
 * it leaves that selection in place, so DeselectProcess has to come between a stop and the next
 * start.
 */
#pragma once

#include <ZyvProfiler/ZyvProfilerInterface.h>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

namespace ZyvTest
{

// Keeps the real profiler's rules of selection and tracing, and gives the results that a test has handed in.
class FakeProfiler : public ZyvProfilerInterface
{
public:
    using Status = ZyvProfiler::Status;
    using Results = ZyvProfiler::RenderingStagesData;

    bool Initialize() override { return true; }
    bool IsInitialized() const override { return true; }

    Status SelectProcess(int, unsigned int) override { return Expect(!std::exchange(m_selected, true)); }

    Status DeselectProcess(int) override
    {
        m_selected = false;
        return ZyvProfiler::kStatusSuccess;
    }

    Status StartRenderingStagesTrace() override
    {
        // A selection still held fails the start before it is counted: start, stop, start gives
        // kStatusWrongState the second time and leaves starts at 1.
        if (SelectProcess(0, 0) != ZyvProfiler::kStatusSuccess)
            return ZyvProfiler::kStatusWrongState;
        ++starts;
        return Expect(!std::exchange(m_tracing, true));
    }

    Status PollRenderingStagesTrace(Results& data) override
    {
        // With nothing queued, data stays as the caller passed it and the status is still success.
        if (m_tracing)
            TakeNext(m_polled, data);
        return Expect(m_tracing);
    }

    Status StopRenderingStagesTrace(Results& data) override
    {
        ++stops;
        // The member is emptied before the call, and m_tracing is still true while the function
        // runs.
        if (duringStop)
            std::exchange(duringStop, nullptr)();
        if (m_tracing)
            TakeNext(m_final, data);
        return Expect(std::exchange(m_tracing, false));
    }

    void GiveAtNextPoll(Results data) { Add(m_polled, std::move(data)); }
    void GiveAtStop(Results data) { Add(m_final, std::move(data)); }

    bool AllPolled()
    {
        const std::lock_guard lock(m_mutex);
        return m_polled.empty();
    }

    std::atomic<int> starts = 0;
    std::atomic<int> stops = 0;
    std::function<void()> duringStop;  // runs once

private:
    static Status Expect(bool rightState)
    {
        return rightState ? ZyvProfiler::kStatusSuccess : ZyvProfiler::kStatusWrongState;
    }

    void Add(std::deque<Results>& queue, Results data)
    {
        const std::lock_guard lock(m_mutex);
        queue.push_back(std::move(data));
    }

    void TakeNext(std::deque<Results>& queue, Results& data)
    {
        const std::lock_guard lock(m_mutex);
        if (queue.empty())
            return;
        data = std::move(queue.front());
        queue.pop_front();
    }

    // Unguarded, like the real one's: the data source has to serialise its calls.
    bool m_selected = false;
    bool m_tracing = false;

    // Guards the two queues, so a test can add results while another thread polls.
    std::mutex m_mutex;
    std::deque<Results> m_polled;
    std::deque<Results> m_final;
};

}  // namespace ZyvTest
