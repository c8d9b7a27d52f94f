#pragma once

#include "host/collector/connection/ByteBuffer.h"
#include "host/scope/CaptureHeader.h"
#include "protocol/ByteReader.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

namespace ZyvProfiler
{

// A batch of scope buffers behind a CaptureHeader. The bytes are the holder's until it lets go of the lock.
struct CapturedBuffer
{
    uint8_t* data = nullptr;
    uint64_t size = 0;
    std::unique_lock<std::mutex> lock;
};

// Collects one process's scope buffers in one half while the other is being processed.
class CaptureDoubleBuffer
{
public:
    // Waits for the holder of a CapturedBuffer.
    ~CaptureDoubleBuffer();

    // Begins this batch and every later one with a capture file's header, whose clock offset belongs to its times.
    void UseFileHeader(const CaptureHeader& header);

    // Calls `onAppended` under the filling lock. False when there is no room for the token.
    bool Append(uint32_t pid, ZyvStream::Bytes token, const std::function<void()>& onAppended);

    // Begins this batch with what `older` has collected and nobody has taken, which it lets go of. False when there is
    // no room for both, and then what `older` had is dropped.
    [[nodiscard]] bool TakeOver(CaptureDoubleBuffer& older);

    // Hands out what has been collected, which drops the previous batch. With a null `out` it drops the collected.
    void Swap(CapturedBuffer* out);

    // Whether nothing waits to be taken and nobody holds what was taken. It does not wait: a half that is in use
    // counts as not empty.
    bool IsEmpty();

private:
    bool BeginBatch(uint32_t pid);

    // Both locks nest in the manager's; where both are needed they are taken together, as are two buffers' filling
    // locks.
    std::mutex m_fillingMutex;  // guards the next two
    ByteBuffer m_filling;
    std::optional<CaptureHeader> m_fileHeader;

    std::mutex m_handedOutMutex;
    ByteBuffer m_handedOut;
};

}  // namespace ZyvProfiler
