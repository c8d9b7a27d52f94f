// The values that a GPU scope stream carries, under the driver's names. "Wyx" is API family 1, "Zyvgl" is
// family 2. A stream may hold any number where one of these is expected.
#pragma once

#include <cstdint>

enum GpuScopeApi : uint32_t
{
    kGpuScopeApiWyx = 1,
    kGpuScopeApiZyvgl = 2,
};

// In both families and every version, a Data packet's marker is followed by this many words.
inline constexpr uint32_t kGpuScopeDataPayloadWords = 10;

enum WyxGpuScopePacketType : uint32_t
{
    WyxGpuScopePacketTypeNone = 0,
    WyxGpuScopePacketTypeStage = 1,
    WyxGpuScopePacketTypeDrawcall = 2,
    WyxGpuScopePacketTypeSurface = 3,
    WyxGpuScopePacketTypeProgram = 4,
    WyxGpuScopePacketTypeMarker = 5,
    WyxGpuScopePacketTypeData = 6,
    WyxGpuScopePacketTypeRegData = 7,
};

enum WyxGpuScopeStage : uint32_t
{
    WyxGpuScopeStageNone = 0,
    WyxGpuScopeStageVizPass = 1,
    WyxGpuScopeStageGmemLoadColor = 2,
    WyxGpuScopeStageRender = 3,
    WyxGpuScopeStageGmemStoreColor = 4,
    WyxGpuScopeStageBlit = 5,
    WyxGpuScopeStageIB1 = 6,
    WyxGpuScopeStagePreempt = 7,
    WyxGpuScopeStageBucket = 8,
    WyxGpuScopeStageGmemLoadDepthStencil = 9,
    WyxGpuScopeStageGmemStoreDepthStencil = 10,
    WyxGpuScopeStageAsyncCompute = 11,
};

// A Header begins a stage and a Footer ends it.
enum WyxGpuScopeEvent : uint32_t
{
    WyxGpuScopeEventNone = 0,
    WyxGpuScopeEventHeader = 1,
    WyxGpuScopeEventFooter = 2,
};

enum WyxGpuScopeDrawtype : uint32_t
{
    WyxGpuScopeDrawtypeNone = 0,
    WyxGpuScopeDrawtypeDraw = 1,
    WyxGpuScopeDrawtypeClear = 2,
    WyxGpuScopeDrawtypeBegin = 3,
    WyxGpuScopeDrawtypeBlit = 5,
    WyxGpuScopeDrawtypeDispatch = 6,
    WyxGpuScopeDrawtypeRBClear = 7,
    WyxGpuScopeDrawtypeClearOnResolve = 8,
    WyxGpuScopeDrawtypeInstancedDraw = 9,
};

enum WyxGpuScopeMarker : uint32_t
{
    WyxGpuScopeMarkerNone = 0,
    WyxGpuScopeMarkerNewFrame = 1,
    WyxGpuScopeMarkerNewBin = 2,
    WyxGpuScopeMarkerPartialSubmit = 3,
    WyxGpuScopeMarkerCmdFlush = 4,
    WyxGpuScopeMarkerTimeSync = 5,
    WyxGpuScopeMarkerUser = 6,
    WyxGpuScopeMarkerTimeStampIB1 = 7,
    WyxGpuScopeMarkerTimeSyncCP = 8,
    WyxGpuScopeMarkerTimeSyncKtime = 9,
};

enum WyxRenderMode : uint32_t
{
    WyxRenderModeDirect = 0,
    WyxRenderModeHwVizBinning = 1,
    WyxRenderModeBinning = 2,
    WyxRenderModeDefault = 3,
};

enum ZyvglGpuScopePacketType : uint32_t
{
    ZyvglGpuScopePacketTypeNone = 0,
    ZyvglGpuScopePacketTypeStage = 1,
    ZyvglGpuScopePacketTypeDrawcall = 2,
    ZyvglGpuScopePacketTypeSurface = 3,
    ZyvglGpuScopePacketTypeProgram = 4,
    ZyvglGpuScopePacketTypeData = 5,
    ZyvglGpuScopePacketTypeRegData = 6,
};

enum ZyvglGpuScopeStage : uint32_t
{
    ZyvglGpuScopeStageNone = 0,
    ZyvglGpuScopeStageVizPass = 1,
    ZyvglGpuScopeStageGmemLoadColor = 2,
    ZyvglGpuScopeStageRender = 3,
    ZyvglGpuScopeStageGmemStoreColor = 4,
    ZyvglGpuScopeStageBlit = 5,
    ZyvglGpuScopeStageIB1 = 6,
    ZyvglGpuScopeStagePreempt = 7,
    ZyvglGpuScopeStageQueue = 8,
    ZyvglGpuScopeStageRenderClear = 9,
    ZyvglGpuScopeStageWorkload = 10,
    ZyvglGpuScopeStageDispatch = 11,
    ZyvglGpuScopeStageGmemLoadDS = 12,
    ZyvglGpuScopeStageGmemStoreDS = 13,
    ZyvglGpuScopeStageGmemLoadInput = 14,
};

enum ZyvglGpuScopeEvent : uint32_t
{
    ZyvglGpuScopeEventNone = 0,
    ZyvglGpuScopeEventHeader = 1,
    ZyvglGpuScopeEventFooter = 2,
};

enum ZyvglGpuScopeDrawtype : uint32_t
{
    ZyvglGpuScopeDrawtypeNone = 0,
    ZyvglGpuScopeDrawtypeDraw = 1,
    ZyvglGpuScopeDrawtypeClear = 2,
    ZyvglGpuScopeDrawtypeBegin = 3,
    ZyvglGpuScopeDrawtypeBlit = 4,
    ZyvglGpuScopeDrawtypeDispatch = 5,
    ZyvglGpuScopeDrawtypeRBClear = 6,
    ZyvglGpuScopeDrawtypeClearOnResolve = 7,
    ZyvglGpuScopeDrawtypeInstancedDraw = 8,
    ZyvglGpuScopeDrawtypeImplicitClear = 9,
};

enum ZyvglGpuScopeMarker : uint32_t
{
    ZyvglGpuScopeMarkerNone = 0,
    ZyvglGpuScopeMarkerNewFrame = 1,
    ZyvglGpuScopeMarkerNewBin = 2,
    ZyvglGpuScopeMarkerCmdFlush = 3,
    ZyvglGpuScopeMarkerTimeSync = 4,
    ZyvglGpuScopeMarkerTimeSyncCP = 5,
    ZyvglGpuScopeMarkerTimeStampIB1 = 6,
    ZyvglGpuScopeMarkerTimeSyncKtime = 7,
    ZyvglGpuScopeMarkerCmdBufBegin = 8,
    ZyvglGpuScopeMarkerCmdBufEnd = 9,
};

enum ZyvglRenderMode : uint32_t
{
    ZyvglRenderModeDirect = 0,
    ZyvglRenderModeHwVizBinning = 1,
    ZyvglRenderModeBinning = 2,
};
