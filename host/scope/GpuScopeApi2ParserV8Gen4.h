#pragma once

#include "host/scope/GpuScopeApi2Parser.h"

// In version 8 a generation 4 GPU reports the visibility pass of a surface as its first Render stage. This reader
// gives the pass its right name. Its state lasts from one surface to the next, also across streams.
class GpuScopeApi2ParserV8Gen4 final : public GpuScopeApi2Parser
{
public:
    static constexpr uint32_t kVersion = 8;
    static constexpr uint32_t kGpuGeneration = 4;

    using GpuScopeApi2Parser::GpuScopeApi2Parser;

private:
    void OnSurface(const ZyvglGpuScopeSurfacePacket& surface) override;
    void Relabel(ZyvglGpuScopeStagePacket& packet) override;
    void Relabel(ZyvglGpuScopeDrawcallPacket& packet) override;

    bool m_relabelsStages = false;     // up to and including the first Render footer
    bool m_relabelsDrawcalls = false;  // up to the second Begin, which starts the first bin
    bool m_sawFirstBegin = false;
};
