#pragma once

#include "host/scope/GpuScopeCallback.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class GPUScopeParserImpl;

// Reads the GPU scope streams of one API family, whatever their version. Nothing in a stream is trusted, and it need
// not be aligned. For one thread at a time.
class GPUScopeParser
{
public:
    // `api` is a GpuScopeApi; any other fails at the first parse. Null when there is no memory.
    static std::unique_ptr<GPUScopeParser> Create(uint32_t api, const std::string& renderer);
    ~GPUScopeParser();
    GPUScopeParser(const GPUScopeParser&) = delete;
    GPUScopeParser& operator=(const GPUScopeParser&) = delete;

    // The callback is not owned. Without one, packets and errors are dropped.
    void SetCallback(GpuScopeCallback* callback);

    // Whether the whole stream was read. The packets before a fault stay delivered.
    bool Parse(const void* data, size_t length);

    // Like Parse, but packets and errors become lines of a text file. Only a stream for which there is no reader is
    // reported to the callback.
    bool Dump(const void* data, size_t length, const std::string& path, bool append);

    uint32_t GetGpuGeneration() const;
    void ReportError(uint32_t code, const std::string& message);

private:
    GPUScopeParser();

    std::unique_ptr<GPUScopeParserImpl> m_impl;
};
