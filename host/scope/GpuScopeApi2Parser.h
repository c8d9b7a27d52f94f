#pragma once

#include "host/scope/GpuScopePacketParser.h"

// Reads API family 2, in whichever version its format describes.
class GpuScopeApi2Parser : public GpuScopePacketParser
{
public:
    // The counters follow.
    struct HeaderStart
    {
        uint32_t streamSize = 0;
        uint32_t version = 0;
        uint32_t counterCount = 0;
    };

    using GpuScopePacketParser::GpuScopePacketParser;

private:
    // What a derived reader does between reading a packet and delivering it.
    virtual void OnSurface(const ZyvglGpuScopeSurfacePacket&) {}
    virtual void Relabel(ZyvglGpuScopeStagePacket&) {}
    virtual void Relabel(ZyvglGpuScopeDrawcallPacket&) {}

    bool ParseHeader() override;
    bool ParsePacket(uint32_t type) override;
    bool ParseStage();
    bool ParseDrawcall();
    bool ParseSurface();
    bool ParseData();
};
