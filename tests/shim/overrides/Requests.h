// The payloads of a host's program requests.
#pragma once

#include "protocol/ByteReader.h"
#include "protocol/Records.h"

#include <array>
#include <vector>

namespace ZyvTest
{

// In the order of the wire: vertex, fragment, compute, geometry, tessellation control, tessellation evaluation.
using Sources = std::array<std::string_view, ZyvStream::kShaderStageCount>;

template <typename Header>
std::vector<uint8_t> WithSources(Header header, const Sources& sources)
{
    std::vector<uint8_t> payload(sizeof(header));
    for (size_t stage = 0; stage < sources.size(); ++stage)
    {
        header.lengths[stage] = sources[stage].size();
        payload.insert(payload.end(), sources[stage].begin(), sources[stage].end());
    }
    std::memcpy(payload.data(), &header, sizeof(header));
    return payload;
}

inline std::vector<uint8_t> InstallRequest(uint32_t program, const Sources& sources)
{
    return WithSources(ZyvStream::OverrideRequest{.action = ZyvStream::kInstallOverride, .program = program}, sources);
}

inline std::vector<uint8_t> SwitchOffRequest(uint32_t program)
{
    return WithSources(ZyvStream::OverrideRequest{.program = program}, {});
}

inline std::vector<uint8_t> CheckRequest(uint32_t requestId, const Sources& sources, uint32_t mode = 0)
{
    return WithSources(ZyvStream::CompileCheckRequest{.requestId = requestId, .mode = mode}, sources);
}

}  // namespace ZyvTest
