#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace ZyvProfiler
{

// For each process: whether it has delivered anything, and whether more of its capture is to come.
// Any thread may call, also with the connection manager's locks held.
class CaptureProgress
{
public:
    void NoteCaptureBegun(uint32_t pid);
    void NoteStopRequested(uint32_t pid);
    // The replay's thread is running already, so what it has reported is kept.
    void NoteReplayBegun(uint32_t pid);
    void NoteDelivery(uint32_t pid);
    void NoteCaptureFinished(uint32_t pid);
    // A process that is being captured is remembered until its last data have been collected.
    void NoteDisconnected(uint32_t pid);
    void Forget(uint32_t pid);

    // Waits for the last data of the capture; one that was asked to stop is over afterwards. False for a process that
    // has never delivered.
    bool AwaitFinalData(uint32_t pid, std::chrono::milliseconds timeout);

private:
    enum class Capture
    {
        None,
        Live,
        Stopping,
        Replay,
    };

    struct Process
    {
        Capture capture = Capture::None;
        bool delivered = false;  // since it connected
        bool finished = false;
        bool disconnected = false;
    };

    void EndCaptureIfStopped(uint32_t pid);

    std::mutex m_mutex;  // guards the map; only logging nests in it
    std::condition_variable m_finished;
    std::unordered_map<uint32_t, Process> m_processes;
};

}  // namespace ZyvProfiler
