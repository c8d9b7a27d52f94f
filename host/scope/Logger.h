// The log of every host-side component. The shim does not use it.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace CoreUtils
{

enum class LogLevel : int32_t
{
    Debug = 0,
    Info = 1,
    Warning = 2,
    Error = 3,
};

class LogSink
{
public:
    virtual ~LogSink() = default;

    virtual std::string GetName() const = 0;
    virtual void OnAdded() {}

    // Called with the logger's lock held. A sink may log from here.
    virtual void Write(LogLevel level, const char* tag, const char* message) = 0;

    // The lowest level that this sink takes.
    virtual LogLevel GetLevel() const = 0;
};

// Writes "tag: message" to the system log, under a log tag of its own.
class AndroidLogSink final : public LogSink
{
public:
    AndroidLogSink(LogLevel level, std::string tag);

    std::string GetName() const override { return "AndroidLogSink"; }
    void Write(LogLevel level, const char* tag, const char* message) override;
    LogLevel GetLevel() const override { return m_level; }

private:
    LogLevel m_level;
    std::string m_tag;
};

// Any thread may log, also while it holds locks of its own.
class Logger
{
public:
    // Starts with one AndroidLogSink of level Info. Never destroyed: threads may log while the process exits.
    static Logger& GetInstance();

    void AddSink(const std::shared_ptr<LogSink>& sink);
    void ClearSinks();

    // A null tag stands for `name`; a null format is ignored. A message is cut to 1,023 characters.
    void Log(LogLevel level, const char* tag, const char* format, ...) __attribute__((format(printf, 4, 5)));
    void LogV(LogLevel level, const char* tag, const char* format, va_list arguments)
        __attribute__((format(printf, 4, 0)));

    // Change it only at start-up, before other threads log without a tag.
    std::string name = "KVRCore";

private:
    Logger();

    std::recursive_mutex m_mutex;  // guards m_sinks and orders the messages; the host's innermost lock
    std::vector<std::shared_ptr<LogSink>> m_sinks;
};

// Short for Logger::GetInstance().Log(level, ...).
void LogDebug(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
void LogInfo(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
void LogWarning(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
void LogError(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace CoreUtils
