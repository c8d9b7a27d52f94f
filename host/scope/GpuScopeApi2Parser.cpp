#include "host/scope/GpuScopeApi2Parser.h"

bool GpuScopeApi2Parser::ParseHeader()
{
    HeaderStart start;
    ZyvglGpuScopeHeaderPacket header;
    if (!ReadHeader(start, header.counters))
        return false;
    header.version = start.version;
    return Deliver(&GpuScopeCallback::ProcessZyvglHeader, header);
}

bool GpuScopeApi2Parser::ParsePacket(uint32_t type)
{
    switch (type)
    {
    case ZyvglGpuScopePacketTypeStage: return ParseStage();
    case ZyvglGpuScopePacketTypeDrawcall: return ParseDrawcall();
    case ZyvglGpuScopePacketTypeSurface: return ParseSurface();
    case ZyvglGpuScopePacketTypeProgram: return ParseVerbatim(&GpuScopeCallback::ProcessZyvglProgram);
    case ZyvglGpuScopePacketTypeData: return ParseData();
    case ZyvglGpuScopePacketTypeRegData: return ReadRegData();
    default: return FailInvalidType();
    }
}

bool GpuScopeApi2Parser::ParseStage()
{
    if (!ReadStage())
        return false;
    Relabel(m_stage);
    return Deliver(&GpuScopeCallback::ProcessZyvglStage, m_stage);
}

bool GpuScopeApi2Parser::ParseDrawcall()
{
    if (!ReadDrawcall(/*absentDrawId=*/0))
        return false;
    Relabel(m_drawcall);
    return Deliver(&GpuScopeCallback::ProcessZyvglDrawcall, m_drawcall);
}

bool GpuScopeApi2Parser::ParseSurface()
{
    ZyvglGpuScopeSurfacePacket surface;
    uint32_t flags = 0;
    if (!ReadSurface(surface, flags))
        return false;
    for (size_t i = 0; i < m_format.surface.additionalWords; ++i)
    {
        if (!Read(surface.additional[i]))
            return false;
    }
    const GpuScopeSurfaceFlags& fields = m_format.surface.flags;
    surface.renderMode = fields.renderMode.Of(flags);
    surface.subpassIndex = fields.subdivision.Of(flags);
    surface.tiledMask = fields.tiledMask.Of(flags);
    surface.compressedMask = fields.compressedMask.Of(flags);
    OnSurface(surface);
    return Deliver(&GpuScopeCallback::ProcessZyvglSurface, surface);
}

bool GpuScopeApi2Parser::ParseData()
{
    ZyvglGpuScopeDataPacket data;
    return ReadData(data, ZyvglGpuScopeMarkerTimeSync, ZyvglGpuScopeMarkerTimeSyncKtime) &&
           Deliver(&GpuScopeCallback::ProcessZyvglData, data);
}
