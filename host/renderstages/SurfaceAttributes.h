#pragma once

#include <ZyvProfiler/GpuRenderingStagesTracePacket.h>
#include <ZyvProfiler/ResultRecords.h>

namespace RenderStages
{

// The names and values that the trace viewer shows for a surface.
GpuRenderingStagesTracePacket::ExtraData SurfaceAttributes(const zyvpRenderingStagesSurface& surface);

}  // namespace RenderStages
