/*
 * Reads frames from a source into a buffer, and parses the token at the front of given bytes
 * without consuming them.
 */
#include "host/collector/connection/TokenFraming.h"

using namespace ZyvStream;

namespace ZyvProfiler
{

std::optional<Token> FirstToken(Bytes bytes)
{
    ByteReader reader(bytes);
    const std::optional<ZYVSTREAMHeader> header = reader.Read<ZYVSTREAMHeader>();
    if (!header)
        return std::nullopt;
    // A payload that is only partly there gives no token, the same result as a cut-off header.
    const std::optional<Bytes> payload = reader.Take(header->payloadLength);
    if (!payload)
        return std::nullopt;
    return Token{*header, *payload, bytes.first(sizeof(ZYVSTREAMHeader) + payload->size())};
}

bool StartsWithOversizedToken(Bytes bytes)
{
    const std::optional<ZYVSTREAMHeader> header = ByteReader(bytes).Read<ZYVSTREAMHeader>();
    // Subtracting from the capacity avoids a sum that could wrap for a length near its type's
    // maximum.
    return header && header->payloadLength > ByteBuffer::kMaxCapacity - sizeof(ZYVSTREAMHeader);
}

bool ReadInto(ByteBuffer& buffer, const ByteSource& source, uint32_t count)
{
    if (count == 0)
        return true;
    // EndWrite is reached only once the source has filled the whole span, which is how a failed
    // read appends nothing.
    uint8_t* const destination = buffer.BeginWrite(count);
    if (destination == nullptr || !source({destination, count}))
        return false;
    buffer.EndWrite(count);
    return true;
}

FrameResult ReadFrame(ByteBuffer& buffer, const ByteSource& source)
{
    const std::optional<ZYVSTREAMBuffer> frame = ReadRecord<ZYVSTREAMBuffer>(source);
    if (!frame)
        return FrameResult::StreamEnded;
    if (frame->magic != kFrameMagic)
        return FrameResult::BadMagic;
    return ReadInto(buffer, source, frame->byteCount) ? FrameResult::Read : FrameResult::BadData;
}

}  // namespace ZyvProfiler
