// What every file of the data source uses.
#pragma once

#include "host/scope/Logger.h"

#include <ZyvProfiler/GpuRenderingStagesDataSource.h>

#include <chrono>

namespace RenderStages
{

using DataSource = GpuRenderingStagesDataSource;
using WorkItem = GpuRenderingStagesTracePacket;

inline constexpr const char* kLogTag = "GpuRenderingStagesDataSource";
inline constexpr uint64_t kNanosecondsPerMicrosecond = 1000;

}  // namespace RenderStages
