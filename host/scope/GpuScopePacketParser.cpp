/*
 * Walks a stream from its header through packet after packet until no bytes are left. Parse drives
 * the loop and leaves each body to a derived reader, which uses the shared Read functions here and
 * delivers the result. Bit positions and units come from the format given at construction.
 * ReadCounters has to run before any Stage or Drawcall is read, as it sizes the value lists that
 * those fill.
 */
#include "host/scope/GpuScopePacketParser.h"

#include "host/scope/GPUScopeParser.h"
#include "host/scope/TimeSyncSample.h"
#include "protocol/Records.h"

#include <bit>
#include <cstring>

namespace
{

// These are read from the stream as they stand.
static_assert(ZyvStream::HasWireSize<GpuScopeCounter>(8));
static_assert(ZyvStream::HasWireSize<GpuScopeProgramPacket>(28));
// One marker word and ten payload words.
static_assert(ZyvStream::HasWireSize<GpuScopeDataPacket>(44));
static_assert(ZyvStream::HasWireSize<WyxGpuScopeMarkerPacket>(4));

constexpr uint32_t kNoPacketType = 0;  // in both families

// The formats word of a Surface packet.
constexpr GpuScopeBits kRenderTargetBits{0, 3};
constexpr GpuScopeBits kMsaaBits{4, 7};
constexpr GpuScopeBits kStencilBits{8, 15};
constexpr GpuScopeBits kDepthBits{16, 23};
constexpr GpuScopeBits kColorBits{24, 31};

// On one generation this value marks a counter that could not be read.
constexpr uint32_t kGenerationWithInvalidCounters = 3;
constexpr uint64_t kInvalidCounterValue = 0x0007000100000001;

}  // namespace

// The owner must not be null. Its GPU generation is read once, here, and the format is kept by
// reference, so it must outlive the reader.
GpuScopePacketParser::GpuScopePacketParser(GPUScopeParser* owner, GpuScopeCallback* callback,
                                           const GpuScopeFormat& format)
    : m_format(format), m_owner(owner), m_callback(callback), m_gpuGeneration(owner->GetGpuGeneration())
{
}

bool GpuScopePacketParser::Parse(const void* data, size_t length)
{
    if (!data)
        return Fail(kGpuScopeInvalidData, "Data pointer cannot be null");
    if (length == 0)
        return Fail(kGpuScopeInvalidData, "Data len must be bigger than 0");

    m_stream = ZyvStream::ByteReader({static_cast<const uint8_t*>(data), length});
    if (!ParseHeader())
        return false;
    while (!m_stream.Rest().empty())
    {
        // Type 0 ends the parse with false and without an error report.
        uint32_t type = kNoPacketType;
        if (!Read(type) || type == kNoPacketType || !ParsePacket(type))
            return false;
    }
    return true;
}

bool GpuScopePacketParser::ReadCounters(uint32_t count, std::vector<GpuScopeCounter>& counters)
{
    // Dividing what is left avoids the overflow that multiplying the count could cause, and
    // checking before the resize keeps a huge count from allocating memory. With 20 bytes left, 2
    // counters pass and 3 fail.
    if (count > m_stream.Rest().size() / sizeof(GpuScopeCounter))
        return Fail(kGpuScopeInvalidData, "Counter count exceeds the stream");

    counters.resize(count);
    // The results can be ignored, since the check above has made sure of the bytes.
    for (GpuScopeCounter& counter : counters)
        Read(counter);
    m_stage.values.resize(count);
    m_drawcall.values.resize(count);
    return true;
}

bool GpuScopePacketParser::ReadCounterValues(CounterValues& values)
{
    // Takes the bytes of all values at once, so a packet that is cut off fails before any value is
    // overwritten.
    const std::optional<ZyvStream::Bytes> bytes = m_stream.Take(values.size() * sizeof(uint64_t));
    if (!bytes)
        return FailCutOff();

    const uint8_t* next = bytes->data();
    for (uint64_t& value : values)
    {
        // Packets are made of 32-bit words, so a 64-bit value may be misaligned for a direct load.
        std::memcpy(&value, next, sizeof(value));
        next += sizeof(value);
        if (!ValidateCounterValue(value))
            return Fail(kGpuScopeInvalidData, "Invalid counter value");
    }
    return true;
}

bool GpuScopePacketParser::ValidateCounterValue(uint64_t value)
{
    if (value == kInvalidCounterValue && m_gpuGeneration == kGenerationWithInvalidCounters)
        return Fail(kGpuScopeInvalidCounter, "Invalid counter");
    return true;
}

bool GpuScopePacketParser::ReadStage()
{
    uint32_t word = 0;
    if (!Read(word))
        return false;
    m_stage.stage = m_format.events.stage.Of(word);
    m_stage.event = m_format.events.event.Of(word);
    return ReadCounterValues(m_stage.values);
}

bool GpuScopePacketParser::ReadDrawcall(uint32_t absentDrawId)
{
    uint32_t word = 0;
    if (!Read(word))
        return false;
    const GpuScopeEventFormat& format = m_format.events;
    m_drawcall.stage = format.stage.Of(word);
    m_drawcall.drawtype = format.drawtype.Of(word);
    // A missing field and a draw id of 0 both read as 0, so only IsPresent can tell them apart.
    m_drawcall.drawId = format.drawId.IsPresent() ? format.drawId.Of(word) : absentDrawId;
    return ReadCounterValues(m_drawcall.values);
}

bool GpuScopePacketParser::ReadSurface(GpuScopeSurfaceLayout& surface, uint32_t& flags)
{
    const GpuScopeSurfaceFormat& format = m_format.surface;
    uint32_t formats = 0;
    if (!Read(surface.width) || !Read(surface.height) || !Read(formats))
        return false;
    // With both units in bytes, 0x04030112 gives 2 render targets, msaa 1, stencil 8, depth 24 and
    // color 32.
    surface.renderTargets = kRenderTargetBits.Of(formats);
    surface.msaa = kMsaaBits.Of(formats);
    surface.stencil = kStencilBits.Of(formats) * format.depthStencilUnit;
    surface.depth = kDepthBits.Of(formats) * format.depthStencilUnit;
    surface.color = kColorBits.Of(formats) * format.colorUnit;

    // This shorter form leaves the bin fields and `flags` as the caller set them.
    if (!format.hasBins)
        return Read(surface.surfacePtrLo) && Read(surface.surfacePtrHi);
    return Read(surface.binCount) && Read(surface.binWidth) && Read(surface.binHeight) && Read(surface.surfacePtrLo) &&
           Read(surface.surfacePtrHi) && Read(flags);
}

bool GpuScopePacketParser::ReadData(GpuScopeDataPacket& packet, uint32_t timeSyncMarker, uint32_t kernelTimeSyncMarker)
{
    if (!Read(packet))
        return false;
    if (packet.marker == timeSyncMarker || packet.marker == kernelTimeSyncMarker)
    {
        // The payload words are reinterpreted as a sample, adjusted and stored back. std::bit_cast
        // compiles only while both types have the same size.
        auto sample = std::bit_cast<TimeSyncSample>(packet.payload);
        FixTimeSyncHighWords(sample);
        FixTimeSyncReferenceHigh(sample);
        packet.payload = std::bit_cast<GpuScopePayload>(sample);
    }
    return true;
}

bool GpuScopePacketParser::ReadRegData()
{
    // Reading a word first lets a packet that ends after its type be reported as cut off. The
    // result is false either way.
    uint32_t word = 0;
    return Read(word) && Fail(kGpuScopeInvalidPacket, "RegData packet unsupported");
}

bool GpuScopePacketParser::FailInvalidType()
{
    return Fail(kGpuScopeInvalidPacket, "Invalid packet enum");
}

bool GpuScopePacketParser::FailCutOff()
{
    return Fail(kGpuScopeInvalidData, "Packet is cut off");
}

bool GpuScopePacketParser::Fail(GpuScopeErrorCode code, const char* message)
{
    Deliver(&GpuScopeCallback::ProcessError, GpuScopeError{code, message});
    return false;
}
