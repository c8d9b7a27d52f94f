// How the connection manager reports what the shims send. Every call comes on one of its threads.
#pragma once

#include <ZyvProfiler/Export.h>

#include <cstdint>
#include <string>

namespace KVR
{

// What one context did during the shim's last report period.
struct WyxClientActivityCounts
{
    uint64_t activityCount = 0;
    uint32_t windowSwapCount = 0;
    uint32_t offscreenSwapCount = 0;
    uint64_t reportTime = 0;  // wall-clock microseconds
    uint32_t delimiterCount = 0;
};

}  // namespace KVR

class ZYV_EXPORT WyxShimConnectionListener
{
public:
    virtual ~WyxShimConnectionListener() = default;

    // A process has identified itself, or a capture file has been opened.
    virtual void OnApplicationConnected(unsigned int pid, const std::string& name, const std::string& renderer) = 0;
    // The connection to an identified process has ended: once for each pid that it still held, and not for one that
    // a newer connection has claimed. A replay does not report this. The manager's lock is held.
    virtual void OnApplicationDisconnected(unsigned int pid) = 0;
    // A token has named a context, or a context's thread.
    virtual void OnValueReported(unsigned int /*pid*/, uint64_t /*value*/) {}
    // Once for each capability that the shim lists.
    virtual void OnCapabilityReported(unsigned int /*pid*/, unsigned int /*capabilityId*/) {}
    // `delimiterWord` is the kind of call that the shim takes to end the context's frames, or 0.
    // The manager's lock is held.
    virtual void OnActivityReport(unsigned int pid, uint64_t context, const KVR::WyxClientActivityCounts& counts,
                                  unsigned int delimiterWord) = 0;
    // The two files of a pending snapshot. OnSnapshotComplete follows the second. A screenshot's path is empty where
    // the shim could not make one.
    virtual void OnDCAPFileReceived(unsigned int /*pid*/, const std::string& /*path*/) {}
    virtual void OnScreenshotFileReceived(unsigned int /*pid*/, const std::string& /*path*/) {}
    virtual void OnSnapshotComplete(unsigned int /*pid*/) {}
    // The shim has confirmed the end of a scope trace, or a replay has reached the end of its file.
    virtual void OnGpuScopeAPICaptureFinished(unsigned int pid) = 0;
    // The answer to a compile check. `data` lives only during the call.
    virtual void OnDataBlockReceived(unsigned int /*pid*/, unsigned int /*value*/, const void* /*data*/,
                                     unsigned int /*size*/)
    {
    }
    // A scope buffer has joined the process's capture buffer, whose lock is held: do not call the manager from here.
    virtual void OnGpuScopeAPIBufferReceived(unsigned int pid) = 0;
};

class ZYV_EXPORT WyxShimMetricsListener
{
public:
    virtual ~WyxShimMetricsListener() = default;

    // A `context` or `source` of 0 means the whole process.
    virtual void OnFrameTime(unsigned int /*pid*/, uint64_t /*context*/, double /*framesPerSecond*/) {}
    virtual void OnMetricValue(unsigned int /*pid*/, uint64_t /*source*/, unsigned int /*group*/,
                               unsigned int /*countable*/, uint64_t /*elapsedMicroseconds*/, double /*value*/)
    {
    }
};
