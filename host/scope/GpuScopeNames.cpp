/*
 * Turns enumeration values into text by using each value as an index into a list of suffixes and
 * putting a prefix in front. The public functions all go through NameOf, which also handles gaps
 * and values past the end. The families need separate lists because the same number can differ in
 * meaning: drawtype 5 is Blit in one and Dispatch in the other.
 */
#include "host/scope/GpuScopeNames.h"

#include <initializer_list>

namespace
{

// `suffixes` is in the order of the values, with null for a gap.
std::string NameOf(uint32_t value, const char* prefix, std::initializer_list<const char*> suffixes)
{
    // The range check comes before the access, so a value taken from a stream cannot index past
    // the list.
    const char* const suffix = value < suffixes.size() ? suffixes.begin()[value] : nullptr;
    // The signed cast makes large values negative: 0xFFFFFFFF gives "Invalid -1".
    if (!suffix)
        return "Invalid " + std::to_string(static_cast<int32_t>(value));
    return std::string(prefix) + suffix;
}

}  // namespace

std::string WyxGpuScopeStageName(uint32_t value)
{
    return NameOf(value, "WyxGpuScopeStage",
                  {"None", "VizPass", "GmemLoadColor", "Render", "GmemStoreColor", "Blit", "IB1", "Preempt", "Bucket",
                   "GmemLoadDepthStencil", "GmemStoreDepthStencil", "AsyncCompute"});
}

std::string WyxGpuScopeEventName(uint32_t value)
{
    return NameOf(value, "WyxGpuScopeEvent", {"None", "Header", "Footer"});
}

std::string WyxGpuScopeDrawtypeName(uint32_t value)
{
    // The null keeps place 4 empty. Without it Blit and all names after it would move down by one
    // value.
    return NameOf(
        value, "WyxGpuScopeDrawtype",
        {"None", "Draw", "Clear", "Begin", nullptr, "Blit", "Dispatch", "RBClear", "ClearOnResolve", "InstancedDraw"});
}

std::string WyxGpuScopeMarkerName(uint32_t value)
{
    return NameOf(value, "WyxGpuScopeMarker",
                  {"None", "NewFrame", "NewBin", "PartialSubmit", "CmdFlush", "TimeSync", "User", "TimeStampIB1",
                   "TimeSyncCP", "TimeSyncKtime"});
}

std::string WyxRenderModeName(uint32_t value)
{
    return NameOf(value, "WyxRenderMode", {"Direct", "HwVizBinning", "Binning", "Default"});
}

std::string ZyvglGpuScopeStageName(uint32_t value)
{
    return NameOf(value, "ZyvglGpuScopeStage",
                  {"None", "VizPass", "GmemLoadColor", "Render", "GmemStoreColor", "Blit", "IB1", "Preempt", "Queue",
                   "RenderClear", "Workload", "Dispatch", "GmemLoadDS", "GmemStoreDS", "GmemLoadInput"});
}

std::string ZyvglGpuScopeEventName(uint32_t value)
{
    return NameOf(value, "ZyvglGpuScopeEvent", {"None", "Header", "Footer"});
}

std::string ZyvglGpuScopeDrawtypeName(uint32_t value)
{
    return NameOf(value, "ZyvglGpuScopeDrawtype",
                  {"None", "Draw", "Clear", "Begin", "Blit", "Dispatch", "RBClear", "ClearOnResolve", "InstancedDraw",
                   "ImplicitClear"});
}

std::string ZyvglGpuScopeMarkerName(uint32_t value)
{
    return NameOf(value, "ZyvglGpuScopeMarker",
                  {"None", "NewFrame", "NewBin", "CmdFlush", "TimeSync", "TimeSyncCP", "TimeStampIB1", "TimeSyncKtime",
                   "CmdBufBegin", "CmdBufEnd"});
}

std::string ZyvglRenderModeName(uint32_t value)
{
    // Value 3 lies past this list and gives "Invalid 3", while the Wyx list has a name for it.
    return NameOf(value, "ZyvglRenderMode", {"Direct", "HwVizBinning", "Binning"});
}
