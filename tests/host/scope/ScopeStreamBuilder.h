// GPU scope streams and capture buffers, built packet by packet. Link zyv_scope_streams.
#pragma once

#include "host/scope/GpuScopePackets.h"
#include "protocol/Records.h"

#include <cstdint>
#include <vector>

namespace ZyvTest
{

using ByteVector = std::vector<uint8_t>;

struct ScopeHeader
{
    uint32_t api = kGpuScopeApiWyx;
    uint32_t version = 17;
    uint32_t scopeMode = ZyvStream::kScopeModeRenderingStages;
    std::vector<GpuScopeCounter> counters = {kCoreClockCounter};
};

struct ScopeSurface
{
    uint32_t width = 640;
    uint32_t height = 480;
    uint32_t formats = 0x20180811;  // colour 32, depth 24, stencil 8, one sample, one target
    uint32_t binCount = 1;
    uint32_t binWidth = 640;
    uint32_t binHeight = 480;
    uint64_t pointer = 0;
    uint32_t flags = WyxRenderModeDirect;  // the render mode is in the low four bits
};

// The value of kCoreClockCounter after so many microseconds.
constexpr uint64_t CoreTicks(uint64_t microseconds)
{
    return microseconds * 600;
}

// Encodes with its own knowledge of the versions, so that it cannot share a mistake with the parser.
class ScopeStreamBuilder
{
public:
    explicit ScopeStreamBuilder(const ScopeHeader& header = {});

    // `values` has one value for each counter of the header.
    ScopeStreamBuilder& Stage(uint32_t stage, uint32_t event, const CounterValues& values);
    ScopeStreamBuilder& WholeStage(uint32_t stage, const CounterValues& atBegin, const CounterValues& atEnd);
    ScopeStreamBuilder& Drawcall(uint32_t stage, uint32_t drawtype, uint32_t drawId, const CounterValues& values);
    ScopeStreamBuilder& Surface(const ScopeSurface& surface = {});
    ScopeStreamBuilder& Program(const GpuScopeProgramPacket& program);
    ScopeStreamBuilder& Data(uint32_t marker, const GpuScopePayload& payload = {});
    ScopeStreamBuilder& Words(const std::vector<uint32_t>& words);

    // The rest is for API family 1.
    ScopeStreamBuilder& Marker(uint32_t marker);
    ScopeStreamBuilder& TimeSync(uint64_t cpuTimeUs, uint64_t ticks, uint32_t marker = WyxGpuScopeMarkerTimeSync);

    // In the form of the stream's version.
    ScopeStreamBuilder& NewBin();

    // The two packets that start a frame, and with it the matching by draw id. From version 16 they belong to the
    // next surface.
    ScopeStreamBuilder& FrameBoundary();

    ByteVector Bytes() const;

private:
    bool IsWyx() const { return m_api == kGpuScopeApiWyx; }
    bool HasDrawIds() const { return m_version >= (IsWyx() ? 15 : 18); }
    ScopeStreamBuilder& Values(const CounterValues& values);

    uint32_t m_api;
    uint32_t m_version;
    std::vector<uint32_t> m_words;
};

// A whole kTokenScopeBuffer token, which is also a chunk of a capture buffer.
ByteVector ScopeBufferToken(uint64_t context, const ByteVector& stream);

class CaptureBuilder
{
public:
    explicit CaptureBuilder(uint32_t pid = 1234, uint64_t clockOffsetUs = 0);

    CaptureBuilder& Chunk(uint64_t context, const ScopeStreamBuilder& stream);
    const ByteVector& Bytes() const { return m_bytes; }

private:
    ByteVector m_bytes;
};

// Valid streams for seeds and benchmarks: a packet of every kind of the header's family and version; and a frame of
// family 1 with two bins, draw calls and preemptions.
ScopeStreamBuilder EveryPacketStream(const ScopeHeader& header);
ScopeStreamBuilder BinnedFrameStream(const ScopeHeader& header);

}  // namespace ZyvTest
