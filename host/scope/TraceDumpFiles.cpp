/*
 * Writes a capture and its chunks to files whose names are built from the process id, the call
 * number and, for most, the chunk number. Raw bytes go straight to a binary file, while text is
 * produced by the parser that was handed in. The options are read at each call, and failed chunks
 * pass by the switch that turns regular dumps off.
 */
#include "host/scope/TraceDumpFiles.h"

#include <cstdarg>
#include <cstdio>
#include <fstream>

namespace KVR
{
namespace
{

constexpr size_t kPathSize = 1024;

// The attribute lets the compiler check the arguments against the format. A path longer than 1023
// characters is cut off, not overrun.
__attribute__((format(printf, 1, 2))) std::string FormatPath(const char* format, ...)
{
    char path[kPathSize] = {};
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(path, sizeof(path), format, arguments);
    va_end(arguments);
    return path;
}

void WriteBinary(const std::string& path, ZyvStream::Bytes bytes)
{
    // Opening truncates an existing file, and writing to a stream that failed to open does
    // nothing.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

TraceDumpFiles::TraceDumpFiles(const TraceProcessorOptions& options, GPUScopeParser& parser, ZyvStream::Bytes capture,
                               uint32_t pid, uint32_t callNumber)
    : m_options(options),
      m_parser(parser),
      m_capture(capture),
      m_directory(options.dumpDirectory.c_str()),
      m_pid(static_cast<int>(pid)),
      m_callNumber(static_cast<int>(callNumber))
{
}

void TraceDumpFiles::DumpCapture() const
{
    if (!m_options.regularDumpsOff && m_options.binaryDumps)
        WriteCapture();
}

void TraceDumpFiles::DumpChunk(ZyvStream::Bytes stream, int chunkNumber) const
{
    if (m_options.regularDumpsOff)
        return;
    // Process 42, call 3 and chunk 7 give 00042_scopeapidump_003_007.bin.
    if (m_options.binaryDumps)
        WriteBinary(FormatPath("%s/%05d_scopeapidump_%03d_%03d.bin", m_directory, m_pid, m_callNumber, chunkNumber),
                    stream);
    if (m_options.textDumps)
        AppendText(FormatPath("%s/%05d_scopeapidump_%03d_%03d.csv", m_directory, m_pid, m_callNumber, chunkNumber),
                   stream);
}

void TraceDumpFiles::DumpFailedChunk(ZyvStream::Bytes stream, int chunkNumber) const
{
    if (m_options.textDumps)
        AppendText(FormatPath("%s/%05d_scopeapidump_%03d.csv", m_directory, m_pid, m_callNumber), stream);
    if (m_options.binaryDumps)
    {
        // Each failed chunk writes the whole capture again under the same name, which replaces the
        // file with the same bytes.
        WriteCapture();
        WriteBinary(
            FormatPath("%s/%05d_scopeapidump-badchunk_%03d_%03d.bin", m_directory, m_pid, m_callNumber, chunkNumber),
            stream);
    }
}

void TraceDumpFiles::WriteCapture() const
{
    WriteBinary(FormatPath("%s/%05d_fullscopeapidump_%03d.bin", m_directory, m_pid, m_callNumber), m_capture);
}

void TraceDumpFiles::AppendText(const std::string& path, ZyvStream::Bytes stream) const
{
    // Appending is what lets several failed chunks share one text file.
    m_parser.Dump(stream.data(), stream.size(), path, /*append=*/true);
}

}  // namespace KVR
