#pragma once

namespace ZyvProfiler
{

inline constexpr char kCollectorTag[] = "GLESCollector";
inline constexpr char kConnectionTag[] = "GLESCollector.ShimConnection";
inline constexpr char kMetricsTag[] = "GLESCollector.MetricAPI";
inline constexpr char kGpuUtilsTag[] = "GPUUtils";
inline constexpr char kInterfaceTag[] = "ZyvProfilerInterfaceGL";

}  // namespace ZyvProfiler
