#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace perfetto::internal
{

// Encodes protocol-buffer fields in the order of the calls, zeros included.
class ProtoWriter
{
public:
    ProtoWriter& Number(uint32_t field, uint64_t value);
    ProtoWriter& Text(uint32_t field, std::string_view value);
    ProtoWriter& Nested(uint32_t field, const ProtoWriter& message) { return Text(field, message.Bytes()); }

    // A nested message that is written in place. EndNested takes what BeginNested returned.
    size_t BeginNested(uint32_t field);
    void EndNested(size_t start);

    std::string_view Bytes() const { return m_bytes; }

private:
    void AppendVarint(uint64_t value);

    std::string m_bytes;
};

}  // namespace perfetto::internal
