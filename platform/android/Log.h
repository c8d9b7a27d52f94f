// Android's system log. Elsewhere each message is one line on standard error: "I/tag: message".
#pragma once

namespace ZyvPlatform
{

enum LogPriority : int
{
    kLogDebug = 3,
    kLogInfo = 4,
    kLogWarn = 5,
    kLogError = 6,
};

}  // namespace ZyvPlatform

// NOLINTNEXTLINE(bugprone-reserved-identifier): the name is the platform's
extern "C" int __android_log_print(int priority, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
