#include <ZyvProfiler/ZyvProfilerAPI.h>

#include <iterator>
#include <span>

namespace ZyvProfiler
{
namespace
{

constexpr const char* kUnknownName = "Unknown";

constexpr const char* kStageTypeNames[] = {
    "None",
    "Binning",
    "GMEM Load Color",
    "Render",
    "GMEM Store Color",
    "Blit",
    "Internal",
    "Preempt",
    "Internal",
    "GMEM Load Depth/Stencil",
    "GMEM Store Depth/Stencil",
    "Async Compute",
    "Queue",
    "Render Clear",
    "Workload",
    "Dispatch",
    "GMEM Load Input",
};
static_assert(std::size(kStageTypeNames) == kZyvpStageGmemLoadInput + 1);

constexpr const char* kRenderModeNames[] = {"Direct", "HW Viz Binning", "SW Binning"};

constexpr const char* kInternalFlush = "Flush: Internal";
constexpr const char* kFlushReasonNames[] = {
    "Flush: API",             // 0
    "Flush: Swap",            // 1
    kInternalFlush,           // 2
    kInternalFlush,           // 3
    kInternalFlush,           // 4
    "Flush: FBO Changed",     // 5
    kInternalFlush,           // 6
    kInternalFlush,           // 7
    "Flush: Read Pixels",     // 8
    kInternalFlush,           // 9
    kInternalFlush,           // 10
    "Flush: glFinish",        // 11
    "Flush: QueryGetData",    // 12
    kInternalFlush,           // 13
    "Flush: Out of Buckets",  // 14
    kInternalFlush,           // 15
    "Flush: Update Sync",     // 16
    "Flush: Map Read",        // 17
    "Flush: FBO Destroy",     // 18
    kInternalFlush,           // 19
    "Flush: Sync Op",         // 20
    kInternalFlush,           // 21
    kInternalFlush,           // 22
    "Flush: HW Decompress",   // 23
    kInternalFlush,           // 24
    kInternalFlush,           // 25
    kInternalFlush,           // 26
    kInternalFlush,           // 27
    "Flush: Unknown",         // 28
};
static_assert(std::size(kFlushReasonNames) == kZyvpCmdBufferFlushUnknown + 1);

constexpr uint32_t kFlagKindMask = 0xFFFF0000;

const char* NameAt(std::span<const char* const> names, uint32_t value)
{
    return value < names.size() ? names[value] : kUnknownName;
}

}  // namespace

bool ZyvProfilerAPI::m_asyncScopeTraceProcessing = false;

const char* ZyvProfilerAPI::GetSurfaceStageTypeName(zyvpSurfaceStageType type)
{
    return NameAt(kStageTypeNames, type);
}

const char* ZyvProfilerAPI::GetSurfaceRenderModeName(zyvpSurfaceRenderMode mode)
{
    return NameAt(kRenderModeNames, mode);
}

const char* ZyvProfilerAPI::GetCommandBufferFlagName(zyvpSurfaceCmdBufferFlag flag)
{
    return (flag & kFlagKindMask) == kZyvpCmdBufferBegin ? "Begin" : NameAt(kFlushReasonNames, flag);
}

}  // namespace ZyvProfiler
