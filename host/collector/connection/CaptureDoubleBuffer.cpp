#include "host/collector/connection/CaptureDoubleBuffer.h"

#include <chrono>
#include <utility>

namespace ZyvProfiler
{
namespace
{

template <typename Clock>
uint64_t Microseconds()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<microseconds>(Clock::now().time_since_epoch()).count());
}

// The steady clock is the kernel's monotonic one, which the stream's kernel-time samples are read from.
CaptureHeader HeaderForNow(uint32_t pid)
{
    const uint64_t wallClock = Microseconds<std::chrono::system_clock>();
    return {.pid = pid, .clockOffsetUs = wallClock - Microseconds<std::chrono::steady_clock>()};
}

}  // namespace

CaptureDoubleBuffer::~CaptureDoubleBuffer()
{
    const std::scoped_lock lock(m_fillingMutex, m_handedOutMutex);
}

void CaptureDoubleBuffer::UseFileHeader(const CaptureHeader& header)
{
    const std::lock_guard lock(m_fillingMutex);
    m_fileHeader = header;
    BeginBatch(header.pid);
}

bool CaptureDoubleBuffer::Append(uint32_t pid, ZyvStream::Bytes token, const std::function<void()>& onAppended)
{
    const std::lock_guard lock(m_fillingMutex);
    if (!BeginBatch(pid) || !m_filling.Append(token.data(), static_cast<uint32_t>(token.size())))
        return false;
    onAppended();
    return true;
}

bool CaptureDoubleBuffer::TakeOver(CaptureDoubleBuffer& older)
{
    const std::scoped_lock lock(m_fillingMutex, older.m_fillingMutex);
    if (older.m_filling.Size() == 0)
        return true;
    // Under the older header: its tokens came first, and a batch has one header.
    const bool joined = m_filling.Size() == 0 || older.m_filling.Append(m_filling.Data() + sizeof(CaptureHeader),
                                                                        m_filling.Size() - sizeof(CaptureHeader));
    if (joined)
        std::swap(m_filling, older.m_filling);
    older.m_filling.Reset();
    return joined;
}

void CaptureDoubleBuffer::Swap(CapturedBuffer* out)
{
    // Its lock may be the very one that is needed below.
    if (out != nullptr)
        *out = {};

    std::unique_lock filling(m_fillingMutex, std::defer_lock);
    std::unique_lock handedOut(m_handedOutMutex, std::defer_lock);
    std::lock(filling, handedOut);
    if (out != nullptr && m_filling.Size() != 0)
    {
        std::swap(m_filling, m_handedOut);
        *out = {m_handedOut.Data(), m_handedOut.Size(), std::move(handedOut)};
        // Read by the holder. The bytes stay where they are until the next swap, which is all the holder needs.
        m_handedOut.Consume(m_handedOut.Size());
    }
    m_filling.Reset();
}

bool CaptureDoubleBuffer::IsEmpty()
{
    const std::unique_lock filling(m_fillingMutex, std::try_to_lock);
    const std::unique_lock handedOut(m_handedOutMutex, std::try_to_lock);
    return filling && handedOut && m_filling.Size() == 0;
}

bool CaptureDoubleBuffer::BeginBatch(uint32_t pid)
{
    if (m_filling.Size() != 0)
        return true;
    const CaptureHeader header = m_fileHeader ? *m_fileHeader : HeaderForNow(pid);
    return m_filling.Append(&header, sizeof(header));
}

}  // namespace ZyvProfiler
