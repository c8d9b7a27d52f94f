// On the service's socket every message follows its length, a 32-bit little-endian number.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace perfetto::internal
{

void AppendFrame(std::string& stream, std::string_view message);

// Cuts received bytes into messages, wherever the reads ended.
class FrameSplitter
{
public:
    void Append(std::string_view bytes) { m_received += bytes; }

    // The next message, when all of it has arrived.
    std::optional<std::string> Take();

    // The next frame is longer than the protocol allows, so the stream cannot be read any further.
    bool IsBroken() const;

private:
    std::optional<size_t> NextLength() const;

    std::string m_received;
};

}  // namespace perfetto::internal
