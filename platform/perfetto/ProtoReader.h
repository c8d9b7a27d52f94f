/*
 * Parses a whole message into a flat list of fields on construction, then answers lookups from
 * that list. Parsing walks one view forward: a tag is read first, its wire type picks how the
 * value is read, and each step cuts what it used off the front. A nested message stays plain text
 * until it is asked for, when another reader parses it. The input bytes must outlive the reader
 * and the texts it hands out.
 */
#pragma once

#include "platform/perfetto/ProtoEncoding.h"

#include <limits>
#include <optional>
#include <string_view>
#include <vector>

namespace perfetto::internal
{

// The fields of one protocol-buffer message, up to the first that is malformed. An absent field reads as
// zero or empty. Texts point into the bytes that were given.
class ProtoReader
{
public:
    struct Field
    {
        uint64_t id = 0;
        uint64_t number = 0;
        std::string_view text;
    };

    explicit ProtoReader(std::string_view bytes)
    {
        while (const std::optional<Field> field = TakeField(bytes))
            m_fields.push_back(*field);
    }

    const std::vector<Field>& Fields() const { return m_fields; }

    // An absent field comes back with id 0, which equals no real field number, since those start
    // at 1.
    bool Has(uint32_t id) const { return Last(id).id == id; }
    uint64_t Number(uint32_t id) const { return Last(id).number; }
    std::string_view Text(uint32_t id) const { return Last(id).text; }
    ProtoReader Nested(uint32_t id) const { return ProtoReader(Text(id)); }

    std::vector<Field> Repeated(uint32_t id) const
    {
        std::vector<Field> fields = m_fields;
        std::erase_if(fields, [id](const Field& field) { return field.id != id; });
        return fields;
    }

private:
    Field Last(uint32_t id) const
    {
        // Searches from the back, so when a field is repeated the last value wins, as the format
        // asks for single fields.
        for (auto field = m_fields.rbegin(); field != m_fields.rend(); ++field)
        {
            if (field->id == id)
                return *field;
        }
        return {};
    }

    static std::optional<uint64_t> TakeVarint(std::string_view& rest)
    {
        uint64_t value = 0;
        // Seven bits come from each byte, lowest first: 0xAC 0x02 gives 44 + (2 << 7) = 300. The
        // shift bound allows ten bytes at most; a longer or cut-off varint yields nothing.
        for (unsigned shift = 0; shift < std::numeric_limits<uint64_t>::digits && !rest.empty(); shift += kVarintBits)
        {
            const auto byte = static_cast<uint8_t>(rest.front());
            rest.remove_prefix(1);
            value |= static_cast<uint64_t>(byte & kVarintValueMask) << shift;
            if ((byte & kVarintMore) == 0)
                return value;
        }
        return std::nullopt;
    }

    static std::optional<Field> TakeBytes(uint64_t id, std::optional<uint64_t> size, std::string_view& rest)
    {
        // The size comes from the input, so it is checked before remove_prefix, which must not go
        // past the end.
        if (!size || *size > rest.size())
            return std::nullopt;
        const Field field{id, 0, rest.substr(0, *size)};
        rest.remove_prefix(*size);
        return field;
    }

    static std::optional<Field> TakeField(std::string_view& rest)
    {
        const std::optional<uint64_t> tag = TakeVarint(rest);
        if (!tag)
            return std::nullopt;
        // A tag of 0x0A, for example, is field 1 (10 >> 3) with wire type 2 (10 & 7).
        const uint64_t id = *tag >> kWireTypeBits;
        switch (*tag & ((1U << kWireTypeBits) - 1))
        {
        case kWireVarint:
            if (const std::optional<uint64_t> number = TakeVarint(rest))
                return Field{id, *number, {}};
            return std::nullopt;
        // TakeVarint moves `rest` past the length before the body of TakeBytes runs, so the text
        // starts right after it.
        case kWireBytes: return TakeBytes(id, TakeVarint(rest), rest);
        // Fixed-width values are kept as raw text, so Number reads as zero for them.
        case kWireFixed64: return TakeBytes(id, sizeof(uint64_t), rest);
        case kWireFixed32: return TakeBytes(id, sizeof(uint32_t), rest);
        default: return std::nullopt;
        }
    }

    std::vector<Field> m_fields;
};

}  // namespace perfetto::internal
