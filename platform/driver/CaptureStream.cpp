/*
 * Appends records from all threads to one file that the caller opened. A mutex keeps each header
 * next to its bytes, and an atomic number lets writers skip the mutex while nothing is captured.
 */
#include "platform/driver/CaptureStream.h"

#include "platform/driver/CaptureFormat.h"

#include <atomic>
#include <mutex>

namespace ZyvDriver::Workstation
{

namespace
{

struct Capture
{
    std::mutex mutex;  // guards the rest; nothing is locked inside it
    FILE* file = nullptr;
    uint32_t started = 0;
    std::atomic<uint32_t> running = 0;  // also read without the mutex
};

constinit Capture capture;

}  // namespace

bool StartCapture(FILE* file)
{
    const std::lock_guard lock(capture.mutex);
    const CaptureFileHeader header;
    // The order matters: the header is written last, so a refused start adds nothing to the file.
    if (capture.file != nullptr || file == nullptr || std::fwrite(&header, sizeof(header), 1, file) != 1)
        return false;
    capture.file = file;
    // Start, stop and start again gives 1, 0, 2, which tells a new capture from the last.
    capture.running = ++capture.started;
    return true;
}

void StopCapture()
{
    const std::lock_guard lock(capture.mutex);
    if (capture.file != nullptr)
        std::fflush(capture.file);
    capture.file = nullptr;
    capture.running = 0;
}

uint32_t RunningCapture()
{
    return capture.running.load(std::memory_order_relaxed);
}

void WriteCaptureRecord(uint32_t kind, uint32_t id, const void* bytes, uint32_t size)
{
    if (RunningCapture() == 0)
        return;
    const std::lock_guard lock(capture.mutex);
    // StopCapture may have run since the check without the mutex.
    if (capture.file == nullptr)
        return;
    // Without bytes the size becomes 0, so a reader does not skip data that is not there.
    const CaptureRecordHeader header{kind, id, bytes != nullptr ? size : 0};
    std::fwrite(&header, sizeof(header), 1, capture.file);
    if (header.size != 0)
        std::fwrite(bytes, header.size, 1, capture.file);
}

}  // namespace ZyvDriver::Workstation
