// The ids of the ZYVSTREAM tokens. docs/protocol.md describes the exchange; Records.h has the payloads.
#pragma once

#include <cstdint>

namespace ZyvStream
{

enum TokenFamily : uint32_t
{
    kFamilyCaptureControl = 0x01,
    kFamilyGLControl = 0x02,
    kFamilyGL2 = 0x04,
    kFamilySnapshot = 0x09,
    // Families of other APIs, which the shim accepts and ignores.
    kFamilyForeign08 = 0x08,
    kFamilyForeign10 = 0x10,
    kFamilyForeign20 = 0x20,
};

constexpr uint32_t FamilyOf(uint32_t tokenId)
{
    return tokenId >> 24;
}

enum TokenId : uint32_t
{
    kTokenProcessName = 0x01010003,
    kTokenIdentify = 0x01020002,
    kTokenSessionReset = 0x01020003,
    kTokenStartCapture = 0x01020006,
    kTokenCaptureRefused = 0x01020007,
    kTokenMetricsOn = 0x01020008,
    kTokenMetricsOff = 0x01020009,
    kTokenCounterRequest = 0x0102000A,
    kTokenMetricValue = 0x0102000B,
    kTokenSnapshotFilesOn = 0x0102000E,
    kTokenSnapshotFilesOff = 0x0102000F,
    kTokenSetFrameDelimiters = 0x01020010,
    kTokenScopeMetric = 0x01020018,
    kTokenScopeStart = 0x01020019,
    kTokenScopeStop = 0x0102001A,
    kTokenScopeBuffer = 0x0102001B,
    kTokenScopeStopped = 0x0102001C,
    kTokenEndCapture = 0x0102001E,
    kTokenSetSamplePeriod = 0x0102001F,
    kTokenSetFrameCount = 0x01020020,
    kTokenSetTimeGate = 0x01020021,
    kTokenSetAutoDelimiter = 0x01020022,
    kTokenCounterValue = 0x01020023,
    kTokenSetAutoDelimiterPeriod = 0x01020024,

    kTokenGLInfo = 0x02010003,
    kTokenControlFlag = 0x0202000D,  // the first of three, one for each control bit
    kTokenSkipEglCalls = kTokenControlFlag,
    kTokenSkipSwaps = kTokenControlFlag + 1,
    kTokenFinishAfterSwap = kTokenControlFlag + 2,
    kTokenFrameTime = 0x02020012,
    kTokenDriverRecord = 0x0203000C,

    kTokenLegacyContextInfo = 0x04010002,
    kTokenContextInfo = 0x04010003,
    kTokenLegacyContextActivity = 0x04010008,
    kTokenContextActivity = 0x04010009,
    kTokenCaptureTarget = 0x04020003,
    kTokenOverrideReleased = 0x0402003E,
    kTokenSelectCaptureContext = 0x04020040,
    kTokenClearCaptureContext = 0x04020041,
    kTokenInfoLog = 0x04020043,
    kTokenControlBit3 = 0x04020044,
    kTokenCompileCheck = 0x0402004C,
    kTokenOverrideRequest = 0x0402004D,

    // Each switches one override of the context that the argument names.
    kTokenSkipGlesCalls = 0x0402001B,
    kTokenSkipArrayDraws = 0x0402001C,
    kTokenSkipElementDraws = 0x0402001D,
    kTokenSkipBufferDraws = 0x0402001F,
    kTokenSkipClientMemoryDraws = 0x04020020,
    kTokenSkipColorClears = 0x04020021,
    kTokenSkipDepthClears = 0x04020022,
    kTokenSkipStencilClears = 0x04020023,
    kTokenOverrideBit3 = 0x04020024,
    kTokenSkipFinish = 0x04020025,
    kTokenSkipFlush = 0x04020026,
    kTokenDriverOptionA = 0x04020028,
    kTokenForceCullOff = 0x0402002A,
    kTokenForceCullAll = 0x0402002B,
    kTokenForceTinyScissor = 0x0402002C,
    kTokenForceTinyViewport = 0x0402002D,
    kTokenForceBlendOff = 0x0402002E,
    kTokenForceStencilOff = 0x0402002F,
    kTokenForceStencilNever = 0x04020030,
    kTokenForceDepthOff = 0x04020031,
    kTokenForceDepthNever = 0x04020032,
    kTokenForceNoColorWrites = 0x04020033,
    kTokenForceMultisampleOff = 0x04020034,
    kTokenProgramOverrides = 0x04020035,
    kTokenDriverOptionB1 = 0x04020039,
    kTokenDriverOptionB2 = 0x0402003A,
    kTokenForceCullBack = 0x04020046,
    kTokenForceCullFront = 0x04020047,

    kTokenVersions = 0x09010002,
    kTokenProcessInfo = 0x09010003,
    kTokenCapabilities = 0x09010005,
    kTokenSnapshotStarted = 0x09020002,
    kTokenSnapshotRefused = 0x09020003,
    kTokenFileBegin = 0x09020004,
    kTokenFileChunk = 0x09020005,
    kTokenFileEnd = 0x09020006,
    kTokenRenderTargetRecord = 0x09020007,
    kTokenRenderTargetSwitches = 0x09020008,
    kTokenNoCapture = 0x09020009,
    kTokenDCAPFile = 0x0902000A,
    kTokenSnapshotContext = 0x0902000B,
    kTokenScreenshotFile = 0x0902000C,
    kTokenSnapshotSupport = 0x0902000D,
};

// Commands that other hosts send and that the shim passes over without a log line.
inline constexpr uint32_t kIgnoredCommands[] = {0x0102001D, 0x04020001, 0x0402001E, 0x04020027,
                                                0x04020029, 0x0402003B, 0x04020049};

// The argument of kTokenScopeStopped.
inline constexpr uint32_t kScopeStoppedArgument = 0xDEADBEEF;

}  // namespace ZyvStream
