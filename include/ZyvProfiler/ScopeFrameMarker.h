#pragma once

#include <cstdint>

namespace ZyvDriver
{

// Set in the marker that kDrvScopeMarkDelimiter receives, beside the kind of call that ended the frame. The driver
// puts that marker into the first payload word of a User packet, by which the host finds the frame boundaries.
inline constexpr uint32_t kScopeFrameMarker = 0x80000000;

}  // namespace ZyvDriver
