/*
 * Each Surface packet arms two relabelling states. The Stage and Drawcall packets after it use
 * them up independently as they turn Render into VizPass.
 */
#include "host/scope/GpuScopeApi2ParserV8Gen4.h"

void GpuScopeApi2ParserV8Gen4::OnSurface(const ZyvglGpuScopeSurfacePacket& surface)
{
    m_relabelsStages = surface.renderMode == ZyvglRenderModeHwVizBinning;
    m_relabelsDrawcalls = m_relabelsStages;
    m_sawFirstBegin = false;
}

void GpuScopeApi2ParserV8Gen4::Relabel(ZyvglGpuScopeStagePacket& packet)
{
    if (!m_relabelsStages || packet.stage != ZyvglGpuScopeStageRender)
        return;
    packet.stage = ZyvglGpuScopeStageVizPass;
    m_relabelsStages = packet.event != ZyvglGpuScopeEventFooter;
}

void GpuScopeApi2ParserV8Gen4::Relabel(ZyvglGpuScopeDrawcallPacket& packet)
{
    if (!m_relabelsDrawcalls || packet.stage != ZyvglGpuScopeStageRender)
        return;
    if (packet.drawtype == ZyvglGpuScopeDrawtypeBegin)
    {
        // The first Begin keeps relabelling on; the second ends it and itself stays Render, as do
        // all later drawcalls until the next surface.
        m_relabelsDrawcalls = !m_sawFirstBegin;
        m_sawFirstBegin = true;
    }
    if (m_relabelsDrawcalls)
        packet.stage = ZyvglGpuScopeStageVizPass;
}
