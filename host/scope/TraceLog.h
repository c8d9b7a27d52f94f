#pragma once

#include "host/scope/Logger.h"

namespace KVR
{

// The tag of all the trace processor's messages.
inline constexpr const char* kTraceLogTag = "GLESTraceProcessor";

}  // namespace KVR
