// Moving records and texts between bytes and structs without trusting either length or alignment.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

namespace ZyvStream
{

using Bytes = std::span<const uint8_t>;

// Reads from the front of a span. A read that does not fit gives nothing and consumes nothing.
class ByteReader
{
public:
    explicit ByteReader(Bytes bytes) : m_rest(bytes) {}

    Bytes Rest() const { return m_rest; }

    std::optional<Bytes> Take(size_t count)
    {
        if (count > m_rest.size())
            return std::nullopt;
        const Bytes taken = m_rest.first(count);
        m_rest = m_rest.subspan(count);
        return taken;
    }

    template <typename Record>
    std::optional<Record> Read()
    {
        static_assert(std::is_trivially_copyable_v<Record>);
        const std::optional<Bytes> bytes = Take(sizeof(Record));
        if (!bytes)
            return std::nullopt;
        Record record;
        std::memcpy(&record, bytes->data(), sizeof(Record));
        return record;
    }

private:
    Bytes m_rest;
};

template <typename Record>
Bytes BytesOf(const Record& record)
{
    static_assert(std::is_trivially_copyable_v<Record> && !std::is_pointer_v<Record>);
    return {reinterpret_cast<const uint8_t*>(&record), sizeof(Record)};
}

// The text in a fixed field, which need not be terminated.
template <size_t Size>
std::string_view TextOf(const char (&field)[Size])
{
    return {field, strnlen(field, Size)};
}

// Fills a fixed field: the text, cut to leave room for a terminator, then zeros.
template <size_t Size>
void SetText(char (&field)[Size], std::string_view text)
{
    std::fill(field + text.copy(field, Size - 1), field + Size, '\0');
}

}  // namespace ZyvStream
