/*
 * Writes scope streams as 32-bit words and wraps them into tokens and captures. The constructor
 * lays down the header, and the packet methods append through Words, which keeps the leading size
 * up to date; they return the builder so that calls can be chained. API and version, fixed at
 * construction, choose the layout. Nothing is checked against the header, so a caller can also
 * build streams that a parser must refuse.
 */
#include "tests/host/scope/ScopeStreamBuilder.h"

#include "host/scope/CaptureHeader.h"
#include "protocol/ByteReader.h"
#include "protocol/Tokens.h"

#include <algorithm>
#include <cstring>

namespace ZyvTest
{
namespace
{

uint32_t Low(uint64_t value)
{
    return static_cast<uint32_t>(value);
}

uint32_t High(uint64_t value)
{
    return static_cast<uint32_t>(value >> 32);
}

void Append(ByteVector& to, ZyvStream::Bytes bytes)
{
    to.insert(to.end(), bytes.begin(), bytes.end());
}

}  // namespace

ScopeStreamBuilder::ScopeStreamBuilder(const ScopeHeader& header) : m_api(header.api), m_version(header.version)
{
    // The zero reserves the first word for the size, which Words fills in. This call must come
    // first, since Words writes to the front of the list.
    Words({0, header.version});
    // Only Wyx has this word, so its counter count starts at byte 12, and that of Zyvgl at byte 8.
    if (IsWyx())
        Words({header.scopeMode});
    Words({Low(header.counters.size())});
    for (const GpuScopeCounter& counter : header.counters)
        Words({counter.group, counter.countable});
}

ScopeStreamBuilder& ScopeStreamBuilder::Words(const std::vector<uint32_t>& words)
{
    for (const uint32_t word : words)
        m_words.push_back(word);
    // The size is in bytes and includes this word: a Wyx header with one counter has six words, so
    // 24.
    m_words.front() = Low(m_words.size() * sizeof(uint32_t));
    return *this;
}

ScopeStreamBuilder& ScopeStreamBuilder::Values(const CounterValues& values)
{
    for (const uint64_t value : values)
        Words({Low(value), High(value)});
    return *this;
}

// Stage 3 with event 1 becomes 0x18000001 with draw ids and 0x00030001 without. The number of
// values must equal the header's counter count, or a parser loses its place in the stream.
ScopeStreamBuilder& ScopeStreamBuilder::Stage(uint32_t stage, uint32_t event, const CounterValues& values)
{
    return Words({WyxGpuScopePacketTypeStage, stage << (HasDrawIds() ? 27 : 16) | event}).Values(values);
}

ScopeStreamBuilder& ScopeStreamBuilder::WholeStage(uint32_t stage, const CounterValues& atBegin,
                                                   const CounterValues& atEnd)
{
    return Stage(stage, WyxGpuScopeEventHeader, atBegin).Stage(stage, WyxGpuScopeEventFooter, atEnd);
}

ScopeStreamBuilder& ScopeStreamBuilder::Drawcall(uint32_t stage, uint32_t drawtype, uint32_t drawId,
                                                 const CounterValues& values)
{
    // With draw ids, stage 2, type 1 and id 5 give 0x10400005. An id above 0x3FFFFF would run into
    // the draw type. The older layout has no room for the id and drops it.
    const uint32_t word = HasDrawIds() ? stage << 27 | drawtype << 22 | drawId : stage << 16 | drawtype;
    return Words({WyxGpuScopePacketTypeDrawcall, word}).Values(values);
}

ScopeStreamBuilder& ScopeStreamBuilder::Surface(const ScopeSurface& surface)
{
    Words({WyxGpuScopePacketTypeSurface, surface.width, surface.height, surface.formats});
    // Version 1 stops at the pointer, five words after the type. Otherwise there are nine, and
    // Zyvgl has eleven from version 14 and thirteen from 17.
    if (IsWyx() && m_version == 1)
        return Values({surface.pointer});
    Words({surface.binCount, surface.binWidth, surface.binHeight}).Values({surface.pointer}).Words({surface.flags});
    if (!IsWyx() && m_version >= 14)
        Words({0, 0});
    if (!IsWyx() && m_version >= 17)
        Words({0, 0});
    return *this;
}

ScopeStreamBuilder& ScopeStreamBuilder::Program(const GpuScopeProgramPacket& program)
{
    return Words({WyxGpuScopePacketTypeProgram, program.programPtr, program.vertex, program.fragment, program.geometry,
                  program.tessControl, program.tessEval, program.compute});
}

// The type number of data packets differs between the families, unlike those of the stage,
// drawcall, surface and program packets.
ScopeStreamBuilder& ScopeStreamBuilder::Data(uint32_t marker, const GpuScopePayload& payload)
{
    const uint32_t type = IsWyx() ? uint32_t{WyxGpuScopePacketTypeData} : uint32_t{ZyvglGpuScopePacketTypeData};
    return Words({type, marker}).Words({payload.begin(), payload.end()});
}

ScopeStreamBuilder& ScopeStreamBuilder::Marker(uint32_t marker)
{
    return Words({WyxGpuScopePacketTypeMarker, marker});
}

ScopeStreamBuilder& ScopeStreamBuilder::TimeSync(uint64_t cpuTimeUs, uint64_t ticks, uint32_t marker)
{
    const uint64_t seconds = cpuTimeUs / 1'000'000;
    // The remainder is taken first, then scaled: 1,500,000 microseconds give 1 second and
    // 500,000,000 nanoseconds. The result stays below 10^9 and fits 32 bits.
    const uint32_t nanoseconds = Low(cpuTimeUs % 1'000'000 * 1'000);
    if (marker == WyxGpuScopeMarkerTimeSyncCP)
        return Data(marker, {Low(seconds), High(seconds), nanoseconds, Low(ticks), High(ticks)});
    // This layout has a padding word and the ticks three times; the CP one has them once, directly
    // after the nanoseconds.
    return Data(marker, {Low(seconds), High(seconds), nanoseconds, 0, Low(ticks), High(ticks), Low(ticks), High(ticks),
                         Low(ticks), High(ticks)});
}

ScopeStreamBuilder& ScopeStreamBuilder::NewBin()
{
    // From version 17 on, a new bin is announced by a data packet instead of a marker packet.
    return m_version >= 17 ? Data(WyxGpuScopeMarkerNewBin) : Marker(WyxGpuScopeMarkerNewBin);
}

ScopeStreamBuilder& ScopeStreamBuilder::FrameBoundary()
{
    return Data(WyxGpuScopeMarkerTimeStampIB1).Data(WyxGpuScopeMarkerUser, {0x80000000});
}

ByteVector ScopeStreamBuilder::Bytes() const
{
    const auto* first = reinterpret_cast<const uint8_t*>(m_words.data());
    return {first, first + m_words.size() * sizeof(uint32_t)};
}

ByteVector ScopeBufferToken(uint64_t context, const ByteVector& stream)
{
    ZyvStream::GPUScopeAPIBufferHeader header;
    // The header repeats the start of the stream, which still follows in full. The smaller size is
    // taken so that a short stream is not read past its end.
    std::memcpy(header.blockStart, stream.data(), std::min(stream.size(), sizeof(header.blockStart)));
    header.context = context;
    // The payload length covers the buffer header and the stream, but not the token itself.
    const ZyvStream::ZYVSTREAMHeader token = {ZyvStream::kTokenScopeBuffer, Low(sizeof(header) + stream.size()), 0};

    ByteVector bytes;
    bytes.reserve(sizeof(token) + token.payloadLength);
    Append(bytes, ZyvStream::BytesOf(token));
    Append(bytes, ZyvStream::BytesOf(header));
    Append(bytes, stream);
    return bytes;
}

// The byte list starts at the size of the capture header, which is then copied over it, so chunks
// are appended right behind.
CaptureBuilder::CaptureBuilder(uint32_t pid, uint64_t clockOffsetUs) : m_bytes(sizeof(CaptureHeader))
{
    const CaptureHeader header = {.pid = pid, .clockOffsetUs = clockOffsetUs};
    std::memcpy(m_bytes.data(), &header, sizeof(header));
}

CaptureBuilder& CaptureBuilder::Chunk(uint64_t context, const ScopeStreamBuilder& stream)
{
    Append(m_bytes, ScopeBufferToken(context, stream.Bytes()));
    return *this;
}

}  // namespace ZyvTest
