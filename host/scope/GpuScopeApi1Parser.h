#pragma once

#include "host/scope/GpuScopePacketParser.h"

// Reads API family 1, in whichever version its format describes.
class GpuScopeApi1Parser final : public GpuScopePacketParser
{
public:
    // The counters follow.
    struct HeaderStart
    {
        uint32_t streamSize = 0;
        uint32_t version = 0;
        uint32_t scopeMode = 0;
        uint32_t counterCount = 0;
    };

    using GpuScopePacketParser::GpuScopePacketParser;

private:
    bool ParseHeader() override;
    bool ParsePacket(uint32_t type) override;
    bool ParseSurface();
    bool ParseData();
};
