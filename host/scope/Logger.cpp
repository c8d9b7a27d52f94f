/*
 * Formats a message once and hands it to each registered sink whose level admits it. The free
 * functions and Logger::Log all end in LogV, which formats first and then holds the lock while the
 * sinks write. The process shares one Logger, created on first use with a system log sink already
 * in place.
 */
#include "host/scope/Logger.h"

#include "platform/android/Log.h"

#include <cstdio>
#include <utility>

namespace CoreUtils
{
namespace
{

constexpr size_t kMessageSize = 1024;

ZyvPlatform::LogPriority PriorityOf(LogLevel level)
{
    switch (level)
    {
    case LogLevel::Debug: return ZyvPlatform::kLogDebug;
    case LogLevel::Info: return ZyvPlatform::kLogInfo;
    case LogLevel::Warning: return ZyvPlatform::kLogWarn;
    // Leaves the switch for the return below, which also serves a value that is none of the
    // enumerators.
    case LogLevel::Error: break;
    }
    return ZyvPlatform::kLogError;
}

}  // namespace

AndroidLogSink::AndroidLogSink(LogLevel level, std::string tag) : m_level(level), m_tag(std::move(tag)) {}

void AndroidLogSink::Write(LogLevel level, const char* tag, const char* message)
{
    // The message is an argument and not the format, so a percent sign in it is printed as it
    // stands.
    __android_log_print(PriorityOf(level), m_tag.c_str(), "%s: %s", tag, message);
}

Logger& Logger::GetInstance()
{
    // The language makes this initialisation thread-safe, so threads that race for the first call
    // get the same logger.
    static Logger* const instance = new Logger;
    return *instance;
}

Logger::Logger()
{
    // Runs while GetInstance is still initialising its static. A sink added here must not log
    // through GetInstance from OnAdded, as that would enter the initialisation again.
    AddSink(std::make_shared<AndroidLogSink>(LogLevel::Info, "KVR"));
}

void Logger::AddSink(const std::shared_ptr<LogSink>& sink)
{
    const std::lock_guard lock(m_mutex);
    // The sink must not be null. It is listed before OnAdded runs, so what it logs from there
    // already reaches it; the recursive mutex lets that call through.
    m_sinks.push_back(sink);
    sink->OnAdded();
}

void Logger::ClearSinks()
{
    const std::lock_guard lock(m_mutex);
    m_sinks.clear();
}

void Logger::Log(LogLevel level, const char* tag, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    LogV(level, tag, format, arguments);
    va_end(arguments);
}

void Logger::LogV(LogLevel level, const char* tag, const char* format, va_list arguments)
{
    if (!format)
        return;
    // Formatted on the caller's stack before the lock is taken, so a slow format does not hold up
    // other threads.
    char message[kMessageSize] = {};
    std::vsnprintf(message, sizeof(message), format, arguments);

    const std::lock_guard lock(m_mutex);
    // A sink that logs from Write comes back here on the same thread. It must not add or clear
    // sinks there, since that would change the vector under this loop.
    for (const std::shared_ptr<LogSink>& sink : m_sinks)
    {
        // Relies on the enumerators rising with severity: a sink of level Info (1) takes Warning
        // (2) and drops Debug (0).
        if (sink->GetLevel() <= level)
            sink->Write(level, tag ? tag : name.c_str(), message);
    }
}

void LogDebug(const char* tag, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // Goes to LogV, because a variadic function cannot pass its arguments on to another one such
    // as Log.
    Logger::GetInstance().LogV(LogLevel::Debug, tag, format, arguments);
    va_end(arguments);
}

void LogInfo(const char* tag, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    Logger::GetInstance().LogV(LogLevel::Info, tag, format, arguments);
    va_end(arguments);
}

void LogWarning(const char* tag, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    Logger::GetInstance().LogV(LogLevel::Warning, tag, format, arguments);
    va_end(arguments);
}

void LogError(const char* tag, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    Logger::GetInstance().LogV(LogLevel::Error, tag, format, arguments);
    va_end(arguments);
}

}  // namespace CoreUtils
