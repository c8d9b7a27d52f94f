// The packets of a GPU scope stream, decoded. A field that the stream's version does not carry is 0.
#pragma once

#include "protocol/GpuScopeCounter.h"
#include "protocol/GpuScopeEnums.h"

#include <array>
#include <cstdint>
#include <vector>

// One value for each counter of the stream's header, in the header's order.
using CounterValues = std::vector<uint64_t>;

// What a family 1 drawcall has for a draw id before version 15.
inline constexpr uint32_t kNoDrawId = 0xFFFFFFFF;

// ---- Alike in both families, though each has its own enumerations ----

struct GpuScopeStagePacket
{
    uint32_t stage = 0;
    uint32_t event = 0;
    CounterValues values;
};

struct GpuScopeDrawcallPacket
{
    uint32_t stage = 0;
    uint32_t drawtype = 0;
    uint32_t drawId = 0;
    CounterValues values;
};

// The render target of a pass and how it is cut into bins.
struct GpuScopeSurfaceLayout
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t renderTargets = 0;
    uint32_t msaa = 0;
    uint32_t stencil = 0;  // bits per pixel, like the next two
    uint32_t depth = 0;
    uint32_t color = 0;
    uint32_t binCount = 0;
    uint32_t binWidth = 0;
    uint32_t binHeight = 0;
    uint32_t surfacePtrLo = 0;
    uint32_t surfacePtrHi = 0;
};

struct GpuScopeProgramPacket
{
    uint32_t programPtr = 0;
    uint32_t vertex = 0;
    uint32_t fragment = 0;
    uint32_t geometry = 0;
    uint32_t tessControl = 0;
    uint32_t tessEval = 0;
    uint32_t compute = 0;
};

using GpuScopePayload = std::array<uint32_t, kGpuScopeDataPayloadWords>;

struct GpuScopeDataPacket
{
    uint32_t marker = 0;
    GpuScopePayload payload = {};
};

// Part of the callback interface, but no reader can decode one.
struct GpuScopeRegDataPacket
{
};

// ---- API family 1 ----

struct WyxGpuScopeHeaderPacket
{
    uint32_t firstWord = 0;  // always 0
    uint32_t version = 0;
    uint32_t scopeMode = 0;
    std::vector<GpuScopeCounter> counters;
};

struct WyxGpuScopeSurfacePacket : GpuScopeSurfaceLayout
{
    uint32_t flags = 0;  // the word from which the rest is taken
    uint32_t renderMode = 0;
    uint32_t bucketId = 0;
    uint32_t tiledMask = 0;
    uint32_t compressedMask = 0;
};

struct WyxGpuScopeMarkerPacket
{
    uint32_t marker = 0;
};

using WyxGpuScopeStagePacket = GpuScopeStagePacket;
using WyxGpuScopeDrawcallPacket = GpuScopeDrawcallPacket;
using WyxGpuScopeProgramPacket = GpuScopeProgramPacket;
using WyxGpuScopeDataPacket = GpuScopeDataPacket;
using WyxGpuScopeRegDataPacket = GpuScopeRegDataPacket;

// ---- API family 2 ----

struct ZyvglGpuScopeHeaderPacket
{
    uint32_t version = 0;
    std::vector<GpuScopeCounter> counters;
};

struct ZyvglGpuScopeSurfacePacket : GpuScopeSurfaceLayout
{
    uint32_t renderMode = 0;
    uint32_t subpassIndex = 0;
    uint32_t tiledMask = 0;
    uint32_t compressedMask = 0;
    std::array<uint32_t, 4> additional = {};  // passed on without a meaning
};

using ZyvglGpuScopeStagePacket = GpuScopeStagePacket;
using ZyvglGpuScopeDrawcallPacket = GpuScopeDrawcallPacket;
using ZyvglGpuScopeProgramPacket = GpuScopeProgramPacket;
using ZyvglGpuScopeDataPacket = GpuScopeDataPacket;
using ZyvglGpuScopeRegDataPacket = GpuScopeRegDataPacket;
