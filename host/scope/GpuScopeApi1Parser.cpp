#include "host/scope/GpuScopeApi1Parser.h"

bool GpuScopeApi1Parser::ParseHeader()
{
    HeaderStart start;
    WyxGpuScopeHeaderPacket header;
    if (!ReadHeader(start, header.counters))
        return false;
    header.version = start.version;
    header.scopeMode = start.scopeMode;
    return Deliver(&GpuScopeCallback::ProcessWyxHeader, header);
}

bool GpuScopeApi1Parser::ParsePacket(uint32_t type)
{
    switch (type)
    {
    case WyxGpuScopePacketTypeStage: return ReadStage() && Deliver(&GpuScopeCallback::ProcessWyxStage, m_stage);
    case WyxGpuScopePacketTypeDrawcall:
        return ReadDrawcall(kNoDrawId) && Deliver(&GpuScopeCallback::ProcessWyxDrawcall, m_drawcall);
    case WyxGpuScopePacketTypeSurface: return ParseSurface();
    case WyxGpuScopePacketTypeProgram: return ParseVerbatim(&GpuScopeCallback::ProcessWyxProgram);
    case WyxGpuScopePacketTypeMarker: return ParseVerbatim(&GpuScopeCallback::ProcessWyxMarker);
    case WyxGpuScopePacketTypeData: return ParseData();
    case WyxGpuScopePacketTypeRegData: return ReadRegData();
    default: return FailInvalidType();
    }
}

bool GpuScopeApi1Parser::ParseSurface()
{
    WyxGpuScopeSurfacePacket surface;
    if (!ReadSurface(surface, surface.flags))
        return false;
    const GpuScopeSurfaceFlags& fields = m_format.surface.flags;
    surface.renderMode = fields.renderMode.Of(surface.flags);
    surface.bucketId = fields.subdivision.Of(surface.flags);
    surface.tiledMask = fields.tiledMask.Of(surface.flags);
    surface.compressedMask = fields.compressedMask.Of(surface.flags);
    return Deliver(&GpuScopeCallback::ProcessWyxSurface, surface);
}

bool GpuScopeApi1Parser::ParseData()
{
    WyxGpuScopeDataPacket data;
    return ReadData(data, WyxGpuScopeMarkerTimeSync, WyxGpuScopeMarkerTimeSyncKtime) &&
           Deliver(&GpuScopeCallback::ProcessWyxData, data);
}
