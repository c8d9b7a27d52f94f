// Cutting a stream of bytes into frames and tokens, wherever the bytes come from.
#pragma once

#include "host/collector/connection/ByteBuffer.h"
#include "protocol/ByteReader.h"
#include "protocol/Records.h"

#include <functional>
#include <optional>
#include <span>

namespace ZyvProfiler
{

// Fills the whole span, or gives false.
using ByteSource = std::function<bool(std::span<uint8_t>)>;

struct Token
{
    ZyvStream::ZYVSTREAMHeader header;
    ZyvStream::Bytes payload;
    ZyvStream::Bytes whole;  // header and payload
};

// The token at the front of `bytes`, when all of it is there.
std::optional<Token> FirstToken(ZyvStream::Bytes bytes);

// Whether the token at the front of `bytes` claims a length that no buffer can hold.
bool StartsWithOversizedToken(ZyvStream::Bytes bytes);

// Appends exactly `count` bytes of the source, or nothing.
[[nodiscard]] bool ReadInto(ByteBuffer& buffer, const ByteSource& source, uint32_t count);

template <typename Record>
std::optional<Record> ReadRecord(const ByteSource& source)
{
    uint8_t bytes[sizeof(Record)];
    if (!source(bytes))
        return std::nullopt;
    return ZyvStream::ByteReader(bytes).Read<Record>();
}

enum class FrameResult
{
    Read,
    StreamEnded,
    BadMagic,
    BadData,  // cut off, or too long to hold
};

// Appends the contents of the next frame. A token may span frames and a frame may hold several.
FrameResult ReadFrame(ByteBuffer& buffer, const ByteSource& source);

}  // namespace ZyvProfiler
