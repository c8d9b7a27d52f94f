#pragma once

#include "platform/driver/Clock.h"
#include "platform/driver/Counters.h"

#include <ZyvProfiler/DriverInterface.h>

#include <bitset>
#include <map>
#include <optional>
#include <vector>

namespace ZyvDriver::Workstation
{

// GL_AMD_performance_monitor for one context.
class PerfMonitors
{
public:
    void CountDraw(uint64_t vertices)
    {
        ++m_totals.draws;
        m_totals.vertices += vertices;
    }

    // The extension's functions. Each returns the GL error that it raises.
    GLenum GetGroups(GLint* count, GLsizei capacity, GLuint* groups) const;
    GLenum GetCounters(GLuint group, GLint* count, GLint* maxActive, GLsizei capacity, GLuint* counters) const;
    GLenum GetGroupString(GLuint group, GLsizei capacity, GLsizei* length, GLchar* text) const;
    GLenum GetCounterString(GLuint group, GLuint counter, GLsizei capacity, GLsizei* length, GLchar* text) const;
    GLenum GetCounterInfo(GLuint group, GLuint counter, GLenum property, void* data) const;
    GLenum Generate(GLsizei count, GLuint* names);
    GLenum Delete(GLsizei count, const GLuint* names);
    GLenum Select(GLuint name, GLboolean enable, GLuint group, GLint count, const GLuint* counters);
    GLenum Begin(GLuint name);
    GLenum End(GLuint name);
    GLenum GetCounterData(GLuint name, GLenum property, GLsizei capacity, GLuint* data, GLint* written);

private:
    friend class BusyTimer;

    struct Totals
    {
        uint32_t draws = 0;
        uint64_t vertices = 0;
        Clock::duration busy{};
    };

    struct Window
    {
        Clock::time_point start;
        Totals before;
    };

    struct Monitor
    {
        std::bitset<kCounterCount> selected;
        std::optional<Window> window;               // between Begin and End
        std::optional<std::vector<GLuint>> result;  // group, counter and value for each selected counter
    };

    Monitor* Find(GLuint name);
    bool IsAnyActive() const;
    std::vector<GLuint> ResultOf(const Monitor& monitor, const Window& window) const;

    std::map<GLuint, Monitor> m_monitors;
    GLuint m_lastName = 0;
    Totals m_totals;
};

// Counts its own lifetime as busy time. It reads the clock only while a monitor is active.
class BusyTimer
{
public:
    explicit BusyTimer(PerfMonitors& monitors);
    ~BusyTimer();
    BusyTimer(const BusyTimer&) = delete;
    BusyTimer& operator=(const BusyTimer&) = delete;

private:
    PerfMonitors& m_monitors;
    std::optional<Clock::time_point> m_start;
};

}  // namespace ZyvDriver::Workstation
