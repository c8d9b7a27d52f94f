#pragma once

#include <cstddef>
#include <cstdint>

namespace ZyvStream
{

// One bit for each kind of call that can end a frame. A delimiter mask is any combination of them.
enum FrameKind : uint32_t
{
    kFrameKindSwapBuffers = 1U << 0,
    kFrameKindMakeCurrent = 1U << 1,
    kFrameKindCopyBuffers = 1U << 2,
    kFrameKindWaitGL = 1U << 3,
    kFrameKindWaitNative = 1U << 4,
    kFrameKindWaitClient = 1U << 5,
    kFrameKindBindAPI = 1U << 6,
    kFrameKindClear = 1U << 7,
    kFrameKindFinish = 1U << 8,
    kFrameKindFlush = 1U << 9,
    kFrameKindEglExtensionA = 1U << 10,
    kFrameKindEglExtensionB = 1U << 11,
    kFrameKindEventMarker = 1U << 13,  // an event marker that begins with "kvrframe"
    kFrameKindWaitSync = 1U << 14,
    kFrameKindClientWaitSync = 1U << 15,
    kFrameKindStartTiling = 1U << 16,
    kFrameKindEndTiling = 1U << 17,
    kFrameKindDraw = 1U << 18,
    kFrameKindDebugMessage = 1U << 19,  // a debug message that begins with "vr-marker,frame_end"
};

inline constexpr size_t kFrameKindCount = 20;

}  // namespace ZyvStream
