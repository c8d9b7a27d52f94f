/*
 * Notes from a host's callbacks which process ids are connected and how many scope buffers came
 * for each, for a test to query. One mutex guards both containers, so callbacks and queries may
 * run on different threads.
 */
#pragma once

#include <ZyvProfiler/ShimListeners.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace ZyvTest
{

// Which applications a host has met, and how many scope buffers each has added to its capture.
class Applications : public WyxShimConnectionListener
{
public:
    bool IsConnected(uint32_t pid)
    {
        const std::lock_guard lock(m_mutex);
        return m_connected.contains(pid);
    }

    int Buffers(uint32_t pid)
    {
        const std::lock_guard lock(m_mutex);
        // For an unknown pid this inserts an entry and returns 0.
        return m_buffers[pid];
    }

    void OnApplicationConnected(unsigned int pid, const std::string&, const std::string&) override
    {
        const std::lock_guard lock(m_mutex);
        m_connected.insert(pid);
    }
    void OnApplicationDisconnected(unsigned int pid) override
    {
        const std::lock_guard lock(m_mutex);
        // The buffer count stays, so it can still be read after the disconnect and goes on growing
        // if the pid returns.
        m_connected.erase(pid);
    }
    void OnGpuScopeAPIBufferReceived(unsigned int pid) override
    {
        const std::lock_guard lock(m_mutex);
        ++m_buffers[pid];
    }
    void OnActivityReport(unsigned int, uint64_t, const KVR::WyxClientActivityCounts&, unsigned int) override {}
    void OnGpuScopeAPICaptureFinished(unsigned int) override {}

private:
    std::mutex m_mutex;
    std::set<uint32_t> m_connected;
    std::map<uint32_t, int> m_buffers;
};

}  // namespace ZyvTest
