/*
 * Keeps log output in memory so that a test can compare it line by line. Install puts one recorder
 * in place of the logger's sinks, Write appends under a mutex on whichever thread logs, and Lines
 * copies the list under the same mutex.
 */
#pragma once

#include "host/scope/Logger.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ZyvTest
{

// A sink that keeps what any thread logs, as "tag: message".
class LogRecorder : public CoreUtils::LogSink
{
public:
    explicit LogRecorder(CoreUtils::LogLevel level) : m_level(level) {}

    // Makes a new recorder the logger's only sink.
    static std::shared_ptr<LogRecorder> Install(CoreUtils::LogLevel level = CoreUtils::LogLevel::Debug)
    {
        auto recorder = std::make_shared<LogRecorder>(level);
        CoreUtils::Logger::GetInstance().ClearSinks();
        CoreUtils::Logger::GetInstance().AddSink(recorder);
        return recorder;
    }

    std::vector<std::string> Lines() const
    {
        const std::lock_guard lock(m_mutex);
        return m_lines;
    }

    std::string GetName() const override { return "LogRecorder"; }
    CoreUtils::LogLevel GetLevel() const override { return m_level; }

    // The message's level is ignored here. The recorder states its own through GetLevel and leaves
    // the filtering to the caller.
    void Write(CoreUtils::LogLevel, const char* tag, const char* message) override
    {
        const std::lock_guard lock(m_mutex);
        m_lines.push_back(std::string(tag) + ": " + message);
    }

private:
    const CoreUtils::LogLevel m_level;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

}  // namespace ZyvTest
