#pragma once

#include "host/scope/GpuScopeCallback.h"
#include "host/scope/GpuScopeFormat.h"
#include "protocol/ByteReader.h"

#include <cstddef>
#include <cstdint>
#include <optional>

// Reads the streams of one version: the parse loop and all that the two API families have in common. Every read is
// bounded; one that fails has reported why.
class GpuScopePacketParser
{
public:
    static constexpr const char* kShortStreamMessage = "Stream is shorter than its header";

    GpuScopePacketParser(GPUScopeParser* owner, GpuScopeCallback* callback, const GpuScopeFormat& format);
    virtual ~GpuScopePacketParser() = default;

    // With a null callback, streams are only checked.
    void SetCallback(GpuScopeCallback* callback) { m_callback = callback; }

    // Delivers the header and each packet, and stops with false at the first that is at fault.
    bool Parse(const void* data, size_t length);

protected:
    // Each reads one item and delivers it.
    virtual bool ParseHeader() = 0;
    virtual bool ParsePacket(uint32_t type) = 0;

    template <typename Words>
    bool Read(Words& words)
    {
        const std::optional<Words> read = m_stream.Read<Words>();
        if (!read)
            return FailCutOff();
        words = *read;
        return true;
    }

    template <typename Start>
    bool ReadHeader(Start& start, std::vector<GpuScopeCounter>& counters)
    {
        const std::optional<Start> read = m_stream.Read<Start>();
        if (!read)
            return Fail(kGpuScopeInvalidData, kShortStreamMessage);
        start = *read;
        return ReadCounters(start.counterCount, counters);
    }

    // These two fill m_stage and m_drawcall, whose lists are sized once for each stream.
    bool ReadStage();
    bool ReadDrawcall(uint32_t absentDrawId);

    bool ReadSurface(GpuScopeSurfaceLayout& surface, uint32_t& flags);
    bool ReadData(GpuScopeDataPacket& packet, uint32_t timeSyncMarker, uint32_t kernelTimeSyncMarker);
    bool ReadRegData();
    bool FailInvalidType();

    // Always true, so that it can end a chain of reads.
    template <typename Packet>
    bool Deliver(void (GpuScopeCallback::*process)(GPUScopeParser*, const Packet&), const Packet& packet)
    {
        if (m_callback)
            (m_callback->*process)(m_owner, packet);
        return true;
    }

    // For a packet whose record is laid out as in the stream.
    template <typename Packet>
    bool ParseVerbatim(void (GpuScopeCallback::*process)(GPUScopeParser*, const Packet&))
    {
        Packet packet;
        return Read(packet) && Deliver(process, packet);
    }

    const GpuScopeFormat& m_format;
    GpuScopeStagePacket m_stage;
    GpuScopeDrawcallPacket m_drawcall;

private:
    bool ReadCounters(uint32_t count, std::vector<GpuScopeCounter>& counters);
    bool ReadCounterValues(CounterValues& values);
    bool ValidateCounterValue(uint64_t value);

    // These report and return false.
    bool Fail(GpuScopeErrorCode code, const char* message);
    bool FailCutOff();

    GPUScopeParser* m_owner;
    GpuScopeCallback* m_callback;
    uint32_t m_gpuGeneration;
    ZyvStream::ByteReader m_stream{ZyvStream::Bytes()};  // what is left of the stream being parsed
};
