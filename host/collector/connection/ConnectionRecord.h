#pragma once

#include "host/collector/connection/ByteBuffer.h"
#include "host/collector/connection/CaptureDoubleBuffer.h"
#include "host/collector/connection/PeerSocket.h"
#include "host/collector/connection/SnapshotContextChoice.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace ZyvProfiler
{

enum class WyxConnectionState : int32_t
{
    Disconnected,
    Connected,
    Ready,  // the process has identified itself
    Capturing,
    Captured,
    NotAvailable,
};

enum class CaptureBufferState : int32_t
{
    Empty,
    Filling,
    Captured,
};

enum CaptureFlag : uint32_t
{
    kCaptureScopeTrace = 1U << 0,
    kCaptureSnapshot = 1U << 1,
};

// A stop of a scope trace that this host has sent and the shim has yet to confirm.
enum class ScopeStop : uint8_t
{
    None,
    OwnTrace,      // whose last buffers are still to come and to be kept
    ForeignTrace,  // of a trace that this host found running and did not start, whose buffers it drops
};

// One connection to a shim, or one replay of a capture file.
struct ConnectionRecord
{
    explicit ConnectionRecord(int connectedSocket) : socket(connectedSocket) {}

    // Each logs a change.
    void SetState(WyxConnectionState state);
    void SetState(CaptureBufferState state);

    // ---- For any thread ----
    std::atomic<bool> identified{false};
    std::atomic<uint32_t> pid{0};
    std::atomic<WyxConnectionState> wyxConnectionState{WyxConnectionState::Connected};
    std::atomic<CaptureBufferState> captureBufferState{CaptureBufferState::Empty};
    std::atomic<uint32_t> captureFlags{0};  // what this host has started and not yet stopped
    std::atomic<bool> snapshotFileArrived{false};
    std::atomic<bool> screenshotFileArrived{false};
    std::atomic<bool> stop{false};        // tells the record's thread to end
    std::atomic<bool> replayDone{false};  // set by whoever consumes a replay
    CaptureDoubleBuffer capture;

    // ---- For the record's thread, and for whoever has joined it ----
    bool isReplay = false;
    std::string name = "<unknown>";
    std::array<uint32_t, 2> versionWords = {};
    std::array<uint32_t, 2> legacyContextWords = {};
    ByteBuffer receiveBuffer;

    // ---- Under the manager's lock ----
    ContextActivityMap contexts;
    ScopeStop unconfirmedScopeStop = ScopeStop::None;
    std::thread thread;

    // Keeps a token whole, and the socket open while one is sent. Guards the send buffer; nests in the manager's lock.
    std::mutex sendMutex;
    ByteBuffer sendBuffer;
    std::atomic<int> socket;
};

}  // namespace ZyvProfiler
