#pragma once

#include "host/scope/MetricHook.h"
#include "host/scope/TraceData.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The defaults are those of the host's own traces.
struct TraceProcessorOptions
{
    bool regularDumpsOff = true;  // dump only what fails to parse
    bool binaryDumps = false;
    bool textDumps = false;
    bool drawIdStrategyAllowed = true;  // match the bins' draws by draw id where the stream has ids
    bool stageAccumulation = true;      // merge consecutive stages of one kind
    bool keepDrawcallResults = true;    // a draw id yields one result, even if it runs on into later surfaces
    std::string dumpDirectory;          // must exist
};

class GLESTraceProcessorImpl;

// Turns a capture buffer (see CaptureHeader.h) into surfaces, stages and draw calls. For one thread at a time.
class GLESTraceProcessor
{
public:
    // `metrics` must outlive the processor. When it is null, no metric values are computed.
    GLESTraceProcessor(MetricHook* metrics, const std::string& gpuName, const TraceProcessorOptions& options);
    ~GLESTraceProcessor();
    GLESTraceProcessor(const GLESTraceProcessor&) = delete;
    GLESTraceProcessor& operator=(const GLESTraceProcessor&) = delete;

    // Adds the buffer's records to `out`. Nothing in the buffer is trusted, and it need not be aligned.
    //
    // True says that the buffer was walked: a chunk that fails to parse is logged and dropped, and a chunk or capture
    // header that is cut off is logged and ends the walk. False, with `out` untouched, is for a null or empty buffer
    // and for any `api` but kGpuScopeApiWyx.
    bool ProcessTrace(const std::vector<uint64_t>& enabledMetrics, uint32_t api, const void* buffer, size_t size,
                      KVR::TraceData& out);

private:
    std::unique_ptr<GLESTraceProcessorImpl> m_impl;
};
