/*
 * Turns listener calls into lines of text that tests can compare, such as "capability 7 1".
 * Callbacks may come from the manager's threads while the test reads, so the list is guarded by
 * one mutex. Each callback passes its arguments to a common formatter, which appends the line. A
 * test waits for a line, which stays in the list, and then takes the whole list, which empties it.
 */
#pragma once

#include "tests/support/WaitFor.h"

#include <ZyvProfiler/ShimListeners.h>

#include <algorithm>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace ZyvTest
{

// Keeps each listener call as a line: its name, then its arguments.
class EventRecorder : public WyxShimConnectionListener, public WyxShimMetricsListener
{
public:
    using Events = std::vector<std::string>;

    Events Take()
    {
        const std::lock_guard lock(m_mutex);
        return std::exchange(m_events, {});
    }

    // Looks for the whole line, not a part of it, among those not yet taken. An event removed by
    // an earlier Take is not found, so wait first and take afterwards.
    [[nodiscard]] bool WaitForEvent(const std::string& event)
    {
        return WaitFor([&] {
            const std::lock_guard lock(m_mutex);
            return std::count(m_events.begin(), m_events.end(), event) != 0;
        });
    }

    using Text = const std::string&;
    void OnApplicationConnected(unsigned pid, Text name, Text renderer) override
    {
        Add("connected", pid, name, renderer);
    }
    void OnApplicationDisconnected(unsigned pid) override { Add("disconnected", pid); }
    void OnValueReported(unsigned pid, uint64_t value) override { Add("value", pid, value); }
    void OnCapabilityReported(unsigned pid, unsigned id) override { Add("capability", pid, id); }
    void OnDCAPFileReceived(unsigned pid, Text path) override { Add("snapshot", pid, path); }
    void OnScreenshotFileReceived(unsigned pid, Text path) override { Add("screenshot", pid, path); }
    void OnSnapshotComplete(unsigned pid) override { Add("complete", pid); }
    void OnGpuScopeAPICaptureFinished(unsigned pid) override { Add("finished", pid); }
    void OnGpuScopeAPIBufferReceived(unsigned pid) override { Add("buffer", pid); }
    // The data pointer is left out of the line: only the size of the block can be checked.
    void OnDataBlockReceived(unsigned pid, unsigned value, const void*, unsigned size) override
    {
        Add("block", pid, value, size);
    }
    void OnFrameTime(unsigned pid, uint64_t context, double rate) override { Add("rate", pid, context, rate); }

    void OnActivityReport(unsigned pid, uint64_t context, const KVR::WyxClientActivityCounts& counts,
                          unsigned delimiter) override
    {
        Add("activity", pid, context, counts.activityCount, counts.windowSwapCount, counts.offscreenSwapCount,
            counts.reportTime, counts.delimiterCount, delimiter);
    }

    void OnMetricValue(unsigned pid, uint64_t source, unsigned group, unsigned countable, uint64_t elapsed,
                       double value) override
    {
        Add("metric", pid, source, group, countable, elapsed, value);
    }

private:
    // Numbers take the stream's default format, so a double keeps six significant digits:
    // 1234567.0 is recorded as "1.23457e+06". The line is built before the lock is taken, which
    // keeps the locked part short.
    template <typename... Arguments>
    void Add(const char* name, const Arguments&... arguments)
    {
        std::ostringstream line;
        line << name;
        ((line << ' ' << arguments), ...);
        const std::lock_guard lock(m_mutex);
        m_events.push_back(line.str());
    }

    std::mutex m_mutex;
    Events m_events;
};

}  // namespace ZyvTest
