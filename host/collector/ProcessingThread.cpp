#include "host/collector/ProcessingThread.h"

#include "host/collector/LogTags.h"
#include "host/collector/StartThread.h"
#include "host/scope/Logger.h"
#include "host/scope/ThreadName.h"

#include <chrono>

using namespace CoreUtils;

namespace ZyvProfiler
{
namespace
{

constexpr std::chrono::seconds kLongestPause{1};

}  // namespace

void ProcessingThread::Start(std::function<void()> pass)
{
    LogDebug(kInterfaceTag, "Starting the SCOPE data processing thread...");
    m_running = true;
    m_thread = StartThread([this, pass = std::move(pass)] { Run(pass); });
    if (!m_thread.joinable())
        m_running = false;
}

void ProcessingThread::Stop()
{
    if (!m_running.exchange(false))
        return;
    Signal();
    LogDebug(kInterfaceTag, "Waiting for the SCOPE processing thread to exit...");
    m_thread.join();
}

void ProcessingThread::Signal()
{
    LogDebug(kInterfaceTag, "Signaling the SCOPE processing thread...");
    const std::lock_guard lock(m_mutex);
    m_signalled = true;
    m_signal.notify_all();
}

void ProcessingThread::Run(const std::function<void()>& pass)
{
    SetThreadName(nullptr, "Kprf/GLProc");
    while (m_running)
    {
        WaitForSignal();
        LogDebug(kInterfaceTag, "Processing new SCOPE data in the processing thread...");
        pass();
    }
}

void ProcessingThread::WaitForSignal()
{
    std::unique_lock lock(m_mutex);
    m_signal.wait_for(lock, kLongestPause, [this] { return m_signalled; });
    m_signalled = false;
}

}  // namespace ZyvProfiler
