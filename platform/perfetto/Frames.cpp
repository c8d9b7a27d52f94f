#include "platform/perfetto/Frames.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace perfetto::internal
{

namespace
{

static_assert(std::endian::native == std::endian::little);

using FrameLength = uint32_t;
constexpr size_t kMaxFrameLength = size_t{128} * 1024;

}  // namespace

void AppendFrame(std::string& stream, std::string_view message)
{
    const auto length = static_cast<FrameLength>(message.size());
    stream.append(reinterpret_cast<const char*>(&length), sizeof(length));
    stream += message;
}

std::optional<std::string> FrameSplitter::Take()
{
    const std::optional<size_t> length = NextLength();
    if (!length || IsBroken() || m_received.size() - sizeof(FrameLength) < *length)
        return std::nullopt;
    std::string message = m_received.substr(sizeof(FrameLength), *length);
    m_received.erase(0, sizeof(FrameLength) + *length);
    return message;
}

bool FrameSplitter::IsBroken() const
{
    return NextLength().value_or(0) > kMaxFrameLength;
}

std::optional<size_t> FrameSplitter::NextLength() const
{
    FrameLength length = 0;
    if (m_received.size() < sizeof(length))
        return std::nullopt;
    std::memcpy(&length, m_received.data(), sizeof(length));
    return length;
}

}  // namespace perfetto::internal
