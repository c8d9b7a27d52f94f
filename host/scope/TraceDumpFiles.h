#pragma once

#include "host/scope/GLESTraceProcessor.h"
#include "host/scope/GPUScopeParser.h"
#include "protocol/ByteReader.h"

#include <cstdint>

namespace KVR
{

// The dump files of one capture buffer, as far as the options ask for them. A file that cannot be opened is skipped.
class TraceDumpFiles
{
public:
    // Both references and the bytes of `capture` must outlive this.
    TraceDumpFiles(const TraceProcessorOptions& options, GPUScopeParser& parser, ZyvStream::Bytes capture, uint32_t pid,
                   uint32_t callNumber);

    void DumpCapture() const;
    void DumpChunk(ZyvStream::Bytes stream, int chunkNumber) const;

    // These are written even when the regular dumps are off. The text of all failed chunks shares one file.
    void DumpFailedChunk(ZyvStream::Bytes stream, int chunkNumber) const;

private:
    void WriteCapture() const;
    void AppendText(const std::string& path, ZyvStream::Bytes stream) const;

    const TraceProcessorOptions& m_options;
    GPUScopeParser& m_parser;
    ZyvStream::Bytes m_capture;
    const char* m_directory;
    int m_pid;
    int m_callNumber;
};

}  // namespace KVR
