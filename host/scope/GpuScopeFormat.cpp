/*
 * Maps an API family and version to the bit positions, units and optional words by which packets
 * are decoded. The formats are constants built from shared pieces, and a table of version ranges
 * points to them. The lookup returns a pointer to static storage, so a reader can hold on to the
 * format for its whole life.
 */
#include "host/scope/GpuScopeFormat.h"

#include "protocol/GpuScopeEnums.h"

namespace
{

// Event and drawtype may overlap because a Stage word carries one and a Drawcall word the other:
// 0x00030001 is stage 3 with event 1 or drawtype 1.
constexpr GpuScopeEventFormat kHalfWords = {.stage{16, 31}, .event{0, 15}, .drawtype{0, 15}, .drawId{}};
constexpr GpuScopeEventFormat kWyxDrawIds = {.stage{27, 31}, .event{0, 26}, .drawtype{22, 26}, .drawId{0, 21}};
constexpr GpuScopeEventFormat kZyvglDrawIds = {.stage{27, 31}, .event{0, 15}, .drawtype{22, 26}, .drawId{0, 21}};

constexpr GpuScopeSurfaceFlags kNoFlags = {};
constexpr GpuScopeSurfaceFlags kModeFlags = {.renderMode{0, 3}, .subdivision{4, 11}, .tiledMask{}, .compressedMask{}};
constexpr GpuScopeSurfaceFlags kAllFlags = {
    .renderMode{0, 3}, .subdivision{4, 11}, .tiledMask{15, 17}, .compressedMask{12, 14}};

constexpr bool kBins = true;
constexpr bool kNoBins = false;
// Factors that turn a field into bits: a depth of 3 in bytes becomes 24.
constexpr uint32_t kInBits = 1;
constexpr uint32_t kInBytes = 8;

constexpr GpuScopeFormat kApi1V1 = {kHalfWords, {kNoBins, kInBytes, kInBytes, kNoFlags}};
constexpr GpuScopeFormat kApi1V2 = {kHalfWords, {kBins, kInBytes, kInBytes, kNoFlags}};
constexpr GpuScopeFormat kApi1V7 = {kHalfWords, {kBins, kInBytes, kInBytes, kModeFlags}};
constexpr GpuScopeFormat kApi1V9 = {kHalfWords, {kBins, kInBits, kInBits, kAllFlags}};
constexpr GpuScopeFormat kApi1V15 = {kWyxDrawIds, kApi1V9.surface};

constexpr GpuScopeFormat kApi2V0 = {kHalfWords, {kBins, kInBits, kInBytes, kAllFlags}};
constexpr GpuScopeFormat kApi2V14 = {kHalfWords, {kBins, kInBits, kInBytes, kAllFlags, /*additionalWords=*/2}};
constexpr GpuScopeFormat kApi2V17 = {kHalfWords, {kBins, kInBits, kInBytes, kAllFlags, /*additionalWords=*/4}};
constexpr GpuScopeFormat kApi2V18 = {kZyvglDrawIds, kApi2V17.surface};

// Both bounds are inclusive. The first matching row wins, and a version in a gap, such as 9 of the
// Zyvgl family, is unsupported.
struct VersionRange
{
    GpuScopeApi api;
    uint32_t first;
    uint32_t last;
    const GpuScopeFormat* format;
};

// clang-format off
constexpr VersionRange kVersionRanges[] = {
    {kGpuScopeApiWyx,    1,  1, &kApi1V1},
    {kGpuScopeApiWyx,    2,  6, &kApi1V2},
    {kGpuScopeApiWyx,    7,  8, &kApi1V7},
    {kGpuScopeApiWyx,    9, 14, &kApi1V9},
    {kGpuScopeApiWyx,   15, 17, &kApi1V15},
    {kGpuScopeApiZyvgl,  0,  8, &kApi2V0},
    {kGpuScopeApiZyvgl, 10, 13, &kApi2V0},
    {kGpuScopeApiZyvgl, 14, 16, &kApi2V14},
    {kGpuScopeApiZyvgl, 17, 17, &kApi2V17},
    {kGpuScopeApiZyvgl, 18, 18, &kApi2V18},
};
// clang-format on

}  // namespace

const GpuScopeFormat* FindGpuScopeFormat(uint32_t api, uint32_t version)
{
    for (const VersionRange& range : kVersionRanges)
    {
        if (range.api == api && range.first <= version && version <= range.last)
            return range.format;
    }
    return nullptr;
}
