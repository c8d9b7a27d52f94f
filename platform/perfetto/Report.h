/*
 * Writes error messages to the Android log, as plain text and never as a format string.
 */
#pragma once

#include "platform/android/Log.h"

namespace perfetto::internal
{

inline void ReportError(const char* message)
{
    __android_log_print(ZyvPlatform::kLogError, "perfetto", "%s", message);
}

}  // namespace perfetto::internal
