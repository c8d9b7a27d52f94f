/*
 * Formats each message into a buffer on the stack, then prints it to standard error behind a
 * letter for its priority.
 */
#include "platform/android/Log.h"

#include <cstdarg>
#include <cstdio>

namespace
{

constexpr size_t kMessageSize = 4096;

char LetterOf(int priority)
{
    switch (priority)
    {
    case ZyvPlatform::kLogDebug: return 'D';
    case ZyvPlatform::kLogInfo: return 'I';
    case ZyvPlatform::kLogWarn: return 'W';
    case ZyvPlatform::kLogError: return 'E';
    // An unlisted priority, such as 2, still gets its line.
    default: return '?';
    }
}

}  // namespace

int __android_log_print(int priority, const char* tag, const char* format, ...)
{
    char message[kMessageSize];
    va_list arguments;
    va_start(arguments, format);
    // A longer message is cut to 4095 characters; vsnprintf terminates it either way.
    std::vsnprintf(message, sizeof(message), format, arguments);
    va_end(arguments);

    // One call, so that the lines of two threads do not mix.
    return std::fprintf(stderr, "%c/%s: %s\n", LetterOf(priority), tag, message);
}
