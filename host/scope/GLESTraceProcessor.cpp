// The walk over a capture buffer's chunks.
#include "host/scope/GLESTraceProcessor.h"

#include "host/scope/CaptureHeader.h"
#include "host/scope/GLESTraceProcessorImpl.h"
#include "host/scope/GPUScopeParser.h"
#include "host/scope/TraceDumpFiles.h"
#include "host/scope/TraceLog.h"

#include <atomic>
#include <utility>

using CoreUtils::LogDebug;
using CoreUtils::LogError;
using KVR::kTraceLogTag;
using ZyvStream::Bytes;

namespace
{

// Tells the dump files of one call from those of the next.
std::atomic<uint32_t> g_callCount{0};

struct Chunk
{
    uint64_t context;
    Bytes stream;
};

// Nothing when the chunk runs past the buffer.
std::optional<Chunk> ReadChunk(ZyvStream::ByteReader& reader)
{
    if (!reader.Read<ZyvStream::ZYVSTREAMHeader>())
        return std::nullopt;
    const auto header = reader.Read<ZyvStream::GPUScopeAPIBufferHeader>();
    if (!header)
        return std::nullopt;
    const std::optional<Bytes> stream = reader.Take(header->blockStart[0]);
    if (!stream)
        return std::nullopt;
    return Chunk{header->context, *stream};
}

size_t OffsetIn(Bytes whole, Bytes piece)
{
    return static_cast<size_t>(piece.data() - whole.data());
}

}  // namespace

GLESTraceProcessorImpl::GLESTraceProcessorImpl(MetricHook* metrics, std::string gpuName, TraceProcessorOptions options)
    : m_options(std::move(options)), m_gpuName(std::move(gpuName)), m_metrics(metrics)
{
}

bool GLESTraceProcessorImpl::ProcessTrace(const std::vector<uint64_t>& enabledMetrics, uint32_t api, const void* buffer,
                                          size_t size, KVR::TraceData& out)
{
    if (!buffer || size == 0)
        return false;
    m_metrics.SetEnabledMetrics(enabledMetrics);
    const uint32_t callNumber = ++g_callCount;
    if (api != kGpuScopeApiWyx)
        return false;

    const std::unique_ptr<GPUScopeParser> parser = GPUScopeParser::Create(api, m_gpuName);
    if (!parser)
    {
        LogError(kTraceLogTag, "Failed to create GPUScopeParser");
        return false;
    }
    parser->SetCallback(this);
    WalkCapture(*parser, {static_cast<const uint8_t*>(buffer), size}, callNumber, out);
    return true;
}

void GLESTraceProcessorImpl::WalkCapture(GPUScopeParser& parser, Bytes capture, uint32_t callNumber,
                                         KVR::TraceData& out)
{
    ZyvStream::ByteReader reader(capture);
    const std::optional<CaptureHeader> header = reader.Read<CaptureHeader>();
    if (!header)
    {
        LogError(kTraceLogTag, "Capture buffer of %zu bytes is shorter than its header", capture.size());
        return;
    }
    m_clock.Reset(header->clockOffsetUs);
    const KVR::TraceDumpFiles dumps(m_options, parser, capture, header->pid, callNumber);
    dumps.DumpCapture();

    for (int chunkNumber = 1; !reader.Rest().empty(); ++chunkNumber)
    {
        const size_t offset = OffsetIn(capture, reader.Rest());
        const std::optional<Chunk> chunk = ReadChunk(reader);
        if (!chunk)
        {
            LogError(kTraceLogTag, "SCOPE chunk at offset %zu runs past the end of the capture buffer", offset);
            return;
        }
        dumps.DumpChunk(chunk->stream, chunkNumber);

        KVR::ContextTraceData& context = out[chunk->context];
        context.context = chunk->context;
        if (!ProcessChunk(parser, chunk->stream, context))
        {
            LogDebug(kTraceLogTag, "Failed to parse SCOPE buffer at offset %zu", OffsetIn(capture, chunk->stream));
            dumps.DumpFailedChunk(chunk->stream, chunkNumber);
        }
    }
}

// A chunk adds all its records to the context, or none.
bool GLESTraceProcessorImpl::ProcessChunk(GPUScopeParser& parser, Bytes stream, KVR::ContextTraceData& context)
{
    m_records.Begin(context);
    m_stages.ResetForChunk();
    m_pendingFrameMarkers.clear();
    m_pendingData.clear();
    m_pendingHoldsIB1 = m_surfaceHoldsIB1 = false;

    if (!parser.Parse(stream.data(), stream.size()))
    {
        m_records.Drop();
        return false;
    }
    if (KVR::TraceSurface* surface = m_records.CurrentSurface())
        FinishSurface(*surface);
    m_records.Keep();
    return true;
}

GLESTraceProcessor::GLESTraceProcessor(MetricHook* metrics, const std::string& gpuName,
                                       const TraceProcessorOptions& options)
    : m_impl(std::make_unique<GLESTraceProcessorImpl>(metrics, gpuName, options))
{
}

GLESTraceProcessor::~GLESTraceProcessor() = default;

bool GLESTraceProcessor::ProcessTrace(const std::vector<uint64_t>& enabledMetrics, uint32_t api, const void* buffer,
                                      size_t size, KVR::TraceData& out)
{
    return m_impl->ProcessTrace(enabledMetrics, api, buffer, size, out);
}
