/*
 * Takes parsed packets and errors as a GpuScopeCallback and turns them into text through one
 * output stream. The Wyx and Zyvgl packet families have separate overrides, as their packets are
 * different types. A caller constructs the dumper, asks IsOpen, and then lets the parser drive the
 * overrides.
 */
#pragma once

#include "host/scope/GpuScopeCallback.h"

#include <fstream>
#include <string>

// Writes each packet and error as a line of a file, and flushes it. Stored dumps rely on every spelling here, the
// odd ones included.
class GpuScopeTextDumper final : public GpuScopeCallback
{
public:
    GpuScopeTextDumper(const std::string& path, bool append);

    // A std::ofstream that fails to open does not throw by default, so a caller has to ask here
    // whether there is a file behind the dumper.
    bool IsOpen() const { return m_file.is_open(); }

    void ProcessWyxHeader(GPUScopeParser*, const WyxGpuScopeHeaderPacket& packet) override;
    void ProcessWyxStage(GPUScopeParser*, const WyxGpuScopeStagePacket& packet) override;
    void ProcessWyxDrawcall(GPUScopeParser*, const WyxGpuScopeDrawcallPacket& packet) override;
    void ProcessWyxSurface(GPUScopeParser*, const WyxGpuScopeSurfacePacket& packet) override;
    void ProcessWyxProgram(GPUScopeParser*, const WyxGpuScopeProgramPacket& packet) override;
    void ProcessWyxMarker(GPUScopeParser*, const WyxGpuScopeMarkerPacket& packet) override;
    void ProcessWyxData(GPUScopeParser*, const WyxGpuScopeDataPacket& packet) override;
    void ProcessWyxRegData(GPUScopeParser*, const WyxGpuScopeRegDataPacket& packet) override;

    // Unlike the Wyx group, this one has no Marker override.
    void ProcessZyvglHeader(GPUScopeParser*, const ZyvglGpuScopeHeaderPacket& packet) override;
    void ProcessZyvglStage(GPUScopeParser*, const ZyvglGpuScopeStagePacket& packet) override;
    void ProcessZyvglDrawcall(GPUScopeParser*, const ZyvglGpuScopeDrawcallPacket& packet) override;
    void ProcessZyvglSurface(GPUScopeParser*, const ZyvglGpuScopeSurfacePacket& packet) override;
    void ProcessZyvglProgram(GPUScopeParser*, const ZyvglGpuScopeProgramPacket& packet) override;
    void ProcessZyvglData(GPUScopeParser*, const ZyvglGpuScopeDataPacket& packet) override;
    void ProcessZyvglRegData(GPUScopeParser*, const ZyvglGpuScopeRegDataPacket& packet) override;

    void ProcessError(GPUScopeParser*, const GpuScopeError& error) override;

private:
    // Closes itself when the dumper is destroyed. It cannot be copied, and so neither can the
    // dumper.
    std::ofstream m_file;
};
