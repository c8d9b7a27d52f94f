/*
 * Builds a message by appending to one string, each field as a tag followed by its value. A nested
 * message can be written in place: BeginNested sets aside a length of fixed width and EndNested
 * fills it in once the content is there.
 */
#include "perfetto/ProtoWriter.h"

#include "platform/perfetto/ProtoEncoding.h"

namespace perfetto::internal
{

namespace
{

uint32_t Tag(uint32_t field, WireType type)
{
    return field << kWireTypeBits | type;
}

}  // namespace

ProtoWriter& ProtoWriter::Number(uint32_t field, uint64_t value)
{
    AppendVarint(Tag(field, kWireVarint));
    AppendVarint(value);
    return *this;
}

ProtoWriter& ProtoWriter::Text(uint32_t field, std::string_view value)
{
    AppendVarint(Tag(field, kWireBytes));
    AppendVarint(value.size());
    m_bytes += value;
    return *this;
}

size_t ProtoWriter::BeginNested(uint32_t field)
{
    AppendVarint(Tag(field, kWireBytes));
    m_bytes.append(kPaddedLengthSize, '\0');
    // An offset rather than a pointer, because later appends may move the string's storage.
    return m_bytes.size();
}

void ProtoWriter::EndNested(size_t start)
{
    // Five bytes of content, for example, are stored as the length 0x85 0x80 0x80 0x00.
    StorePaddedLength(&m_bytes[start - kPaddedLengthSize], m_bytes.size() - start);
}

void ProtoWriter::AppendVarint(uint64_t value)
{
    for (; value >= kVarintMore; value >>= kVarintBits)
        m_bytes += static_cast<char>(value | kVarintMore);
    m_bytes += static_cast<char>(value);
}

}  // namespace perfetto::internal
