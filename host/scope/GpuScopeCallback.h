/*
 * Declares how decoded packets and errors leave a reader: one virtual method for each packet kind
 * and API family, given the owning parser and a record by reference. The packet methods do nothing
 * by default, so a receiver overrides just those it needs, while ProcessError has to be
 * implemented.
 */
#pragma once

#include "host/scope/GpuScopePackets.h"

#include <cstdint>
#include <string>

class GPUScopeParser;

// The text dump prints these as numbers, so renumbering them changes its output.
enum GpuScopeErrorCode : uint32_t
{
    kGpuScopeInvalidCounter = 1,
    kGpuScopeInvalidPacket = 2,
    kGpuScopeInvalidData = 3,
    kGpuScopeUnsupportedApi = 4,
    kGpuScopeUnsupportedVersion = 5,
    kGpuScopeNoParser = 6,
};

struct GpuScopeError
{
    uint32_t code = 0;  // a GpuScopeErrorCode
    std::string message;
};

// Receives a stream's packets in order. A record is valid only during the call.
class GpuScopeCallback
{
public:
    virtual ~GpuScopeCallback() = default;

    virtual void ProcessWyxHeader(GPUScopeParser*, const WyxGpuScopeHeaderPacket&) {}
    virtual void ProcessWyxStage(GPUScopeParser*, const WyxGpuScopeStagePacket&) {}
    virtual void ProcessWyxDrawcall(GPUScopeParser*, const WyxGpuScopeDrawcallPacket&) {}
    virtual void ProcessWyxSurface(GPUScopeParser*, const WyxGpuScopeSurfacePacket&) {}
    virtual void ProcessWyxProgram(GPUScopeParser*, const WyxGpuScopeProgramPacket&) {}
    virtual void ProcessWyxMarker(GPUScopeParser*, const WyxGpuScopeMarkerPacket&) {}
    virtual void ProcessWyxData(GPUScopeParser*, const WyxGpuScopeDataPacket&) {}
    virtual void ProcessWyxRegData(GPUScopeParser*, const WyxGpuScopeRegDataPacket&) {}

    virtual void ProcessZyvglHeader(GPUScopeParser*, const ZyvglGpuScopeHeaderPacket&) {}
    virtual void ProcessZyvglStage(GPUScopeParser*, const ZyvglGpuScopeStagePacket&) {}
    virtual void ProcessZyvglDrawcall(GPUScopeParser*, const ZyvglGpuScopeDrawcallPacket&) {}
    virtual void ProcessZyvglSurface(GPUScopeParser*, const ZyvglGpuScopeSurfacePacket&) {}
    virtual void ProcessZyvglProgram(GPUScopeParser*, const ZyvglGpuScopeProgramPacket&) {}
    virtual void ProcessZyvglData(GPUScopeParser*, const ZyvglGpuScopeDataPacket&) {}
    virtual void ProcessZyvglRegData(GPUScopeParser*, const ZyvglGpuScopeRegDataPacket&) {}

    // After an error from a reader, no more packets of that stream follow. One invalid counter
    // value gives two calls, first with kGpuScopeInvalidCounter and then with
    // kGpuScopeInvalidData.
    virtual void ProcessError(GPUScopeParser*, const GpuScopeError&) = 0;
};
