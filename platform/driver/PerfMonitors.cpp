/*
 * Answers the performance monitor calls from running totals of draws, vertices and busy time.
 * Begin copies the totals and the time into the monitor's window; End finishes the outstanding
 * work, subtracts that copy and packs the selected counters into 32-bit words. GetCounterData
 * hands these out as often as asked, until the next Select or Begin drops them. BusyTimer feeds
 * the busy total, and only if a window was open when the timer started.
 */
#include "platform/driver/PerfMonitors.h"

#include "platform/driver/System.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <numeric>
#include <span>
#include <string_view>

namespace ZyvDriver::Workstation
{

namespace
{

struct CounterDescription
{
    std::string_view name;
    GLenum type;
};

constexpr std::string_view kGroupName = "Driver";
// Indexed by counter id, so the rows must keep the order of the ids, and each type must agree with
// the value that ResultOf appends for that counter.
constexpr CounterDescription kCounters[kCounterCount] = {
    {"Draws", GL_UNSIGNED_INT},
    {"Vertices", GL_UNSIGNED_INT64_AMD},
    {"Elapsed microseconds", GL_FLOAT},
    {"Busy", GL_PERCENTAGE_AMD},
};
constexpr float kWholePercentage = 100;

bool Exists(GLuint group, GLuint counter)
{
    return group == kCounterGroup && counter < kCounterCount;
}

// A null pointer or a count of 0 or less gives an empty span, so callers can loop and copy without
// checks of their own.
template <typename T>
std::span<T> ArrayOf(T* first, GLsizei count)
{
    return {first, first != nullptr && count > 0 ? static_cast<size_t>(count) : 0};
}

void Store(GLint* destination, size_t value)
{
    if (destination != nullptr)
        *destination = static_cast<GLint>(value);
}

// With no room for the text, the length is that of the whole.
void StoreText(std::string_view text, std::span<GLchar> destination, GLsizei* length)
{
    if (!destination.empty())
    {
        // One place is kept for the terminator, which the length leaves out: "Driver" with a
        // capacity of 4 is stored as "Dri" with length 3.
        text = text.substr(0, destination.size() - 1);
        destination[text.copy(destination.data(), text.size())] = '\0';
    }
    Store(length, text.size());
}

template <typename Value>
void StoreRange(void* destination, Value maximum = std::numeric_limits<Value>::max())
{
    // Writes the minimum and then the maximum, two values of the counter's own width. They are
    // copied as bytes because the caller's pointer has no type.
    const Value range[] = {0, maximum};
    std::memcpy(destination, range, sizeof(range));
}

void StoreRangeOfType(void* destination, GLenum type)
{
    switch (type)
    {
    case GL_UNSIGNED_INT: return StoreRange<uint32_t>(destination);
    case GL_UNSIGNED_INT64_AMD: return StoreRange<uint64_t>(destination);
    case GL_PERCENTAGE_AMD: return StoreRange(destination, kWholePercentage);
    default: return StoreRange<float>(destination);
    }
}

}  // namespace

GLenum PerfMonitors::GetGroups(GLint* count, GLsizei capacity, GLuint* groups) const
{
    // The full count is stored even when the array has no room, so a caller can ask for the size
    // first.
    Store(count, 1);
    if (!ArrayOf(groups, capacity).empty())
        groups[0] = kCounterGroup;
    return GL_NO_ERROR;
}

GLenum PerfMonitors::GetCounters(GLuint group, GLint* count, GLint* maxActive, GLsizei capacity, GLuint* counters) const
{
    if (group != kCounterGroup)
        return GL_INVALID_VALUE;
    Store(count, kCounterCount);
    Store(maxActive, kCounterCount);
    // A capacity above the number of counters must not yield ids that do not exist. A smaller one
    // cuts the list: 2 gives ids 0 and 1.
    const std::span<GLuint> ids = ArrayOf(counters, std::min<GLsizei>(capacity, kCounterCount));
    std::iota(ids.begin(), ids.end(), 0);
    return GL_NO_ERROR;
}

GLenum PerfMonitors::GetGroupString(GLuint group, GLsizei capacity, GLsizei* length, GLchar* text) const
{
    if (group != kCounterGroup)
        return GL_INVALID_VALUE;
    StoreText(kGroupName, ArrayOf(text, capacity), length);
    return GL_NO_ERROR;
}

GLenum PerfMonitors::GetCounterString(GLuint group, GLuint counter, GLsizei capacity, GLsizei* length,
                                      GLchar* text) const
{
    if (!Exists(group, counter))
        return GL_INVALID_VALUE;
    StoreText(kCounters[counter].name, ArrayOf(text, capacity), length);
    return GL_NO_ERROR;
}

GLenum PerfMonitors::GetCounterInfo(GLuint group, GLuint counter, GLenum property, void* data) const
{
    if (!Exists(group, counter) || data == nullptr)
        return GL_INVALID_VALUE;
    const GLenum type = kCounters[counter].type;
    switch (property)
    {
    case GL_COUNTER_TYPE_AMD: std::memcpy(data, &type, sizeof(type)); return GL_NO_ERROR;
    case GL_COUNTER_RANGE_AMD: StoreRangeOfType(data, type); return GL_NO_ERROR;
    default: return GL_INVALID_ENUM;
    }
}

GLenum PerfMonitors::Generate(GLsizei count, GLuint* names)
{
    for (GLuint& name : ArrayOf(names, count))
    {
        // Names count up from 1, so 0 is not handed out as a monitor and deleted names are not
        // taken up again.
        name = ++m_lastName;
        m_monitors[name] = {};
    }
    return count < 0 ? GL_INVALID_VALUE : GL_NO_ERROR;
}

GLenum PerfMonitors::Delete(GLsizei count, const GLuint* names)
{
    GLenum error = count < 0 ? GL_INVALID_VALUE : GL_NO_ERROR;
    // An unknown name does not stop the loop, and the rest are still deleted. A name listed twice
    // raises the error at its second turn.
    for (const GLuint name : ArrayOf(names, count))
    {
        if (m_monitors.erase(name) == 0)
            error = GL_INVALID_VALUE;
    }
    return error;
}

GLenum PerfMonitors::Select(GLuint name, GLboolean enable, GLuint group, GLint count, const GLuint* counters)
{
    Monitor* monitor = Find(name);
    const std::span<const GLuint> chosen = ArrayOf(counters, count);
    // Every id is checked before the first bit changes, so a rejected call leaves the selection as
    // it was and no id can index past the bitset.
    if (monitor == nullptr || group != kCounterGroup || count < 0 ||
        !std::all_of(chosen.begin(), chosen.end(), [&](GLuint counter) { return Exists(group, counter); }))
        return GL_INVALID_VALUE;

    for (const GLuint counter : chosen)
        monitor->selected[counter] = enable != GL_FALSE;
    // The old result was laid out for the old selection.
    monitor->result.reset();
    return GL_NO_ERROR;
}

GLenum PerfMonitors::Begin(GLuint name)
{
    Monitor* monitor = Find(name);
    if (monitor == nullptr)
        return GL_INVALID_VALUE;
    if (monitor->window)
        return GL_INVALID_OPERATION;
    monitor->result.reset();
    // Each monitor has its own copy of the totals, which are never set back, so the windows of
    // several monitors may overlap.
    monitor->window = Window{Clock::now(), m_totals};
    return GL_NO_ERROR;
}

GLenum PerfMonitors::End(GLuint name)
{
    Monitor* monitor = Find(name);
    if (monitor == nullptr)
        return GL_INVALID_VALUE;
    if (!monitor->window)
        return GL_INVALID_OPERATION;
    {
        // The system puts rendering off for as long as it can.
        const BusyTimer busy(*this);
        // The wait counts as busy time. The window must still be open here or the timer would not
        // start, and the block must close before ResultOf reads the totals, since the timer adds
        // its time on destruction.
        CallSystem<Entry::glFinish>();
    }
    monitor->result = ResultOf(*monitor, *monitor->window);
    monitor->window.reset();
    return GL_NO_ERROR;
}

GLenum PerfMonitors::GetCounterData(GLuint name, GLenum property, GLsizei capacity, GLuint* data, GLint* written)
{
    const Monitor* monitor = Find(name);
    if (monitor == nullptr)
        return GL_INVALID_VALUE;

    // Without a result the answer is empty, so the result query writes no words and the size query
    // gives 0.
    std::vector<GLuint> answer = monitor->result.value_or(std::vector<GLuint>());
    switch (property)
    {
    case GL_PERFMON_RESULT_AMD: break;
    case GL_PERFMON_RESULT_AVAILABLE_AMD: answer = {monitor->result.has_value()}; break;
    // Draws takes 3 words and Vertices 4, so a monitor with both selected reports 28 bytes.
    case GL_PERFMON_RESULT_SIZE_AMD: answer = {static_cast<GLuint>(answer.size() * sizeof(GLuint))}; break;
    default: return GL_INVALID_ENUM;
    }

    // The capacity is in bytes, and only whole words are written: 10 bytes take 2 words. The
    // divisor is made signed so that a negative capacity stays negative and gives an empty span.
    const size_t words = std::min(answer.size(), ArrayOf(data, capacity / GLsizei{sizeof(GLuint)}).size());
    std::copy_n(answer.begin(), words, data);
    Store(written, words * sizeof(GLuint));
    return GL_NO_ERROR;
}

// The pointer stays valid while other monitors come and go, until this one is deleted.
PerfMonitors::Monitor* PerfMonitors::Find(GLuint name)
{
    const auto found = m_monitors.find(name);
    return found != m_monitors.end() ? &found->second : nullptr;
}

bool PerfMonitors::IsAnyActive() const
{
    return std::any_of(m_monitors.begin(), m_monitors.end(),
                       [](const auto& named) { return named.second.window.has_value(); });
}

std::vector<GLuint> PerfMonitors::ResultOf(const Monitor& monitor, const Window& window) const
{
    std::vector<GLuint> result;
    const auto append = [&](Counter counter, auto value) {
        if (!monitor.selected[counter])
            return;
        constexpr size_t kWordSize = sizeof(GLuint);
        // A 64-bit value becomes two words in memory order, and a float keeps its bits.
        const auto words = std::bit_cast<std::array<GLuint, sizeof(value) / kWordSize>>(value);
        result.push_back(kCounterGroup);
        result.push_back(counter);
        result.insert(result.end(), words.begin(), words.end());
    };

    using Microseconds = std::chrono::duration<float, std::micro>;
    // At least one clock tick, so that the busy share below never divides by zero.
    const Microseconds elapsed = std::max(Clock::now() - window.start, Clock::duration(1));
    const Microseconds busy = m_totals.busy - window.before.busy;
    // Unsigned subtraction stays right when the draw total wraps: from 4294967295 to 1 is 2 draws.
    append(kCounterDraws, m_totals.draws - window.before.draws);
    append(kCounterVertices, m_totals.vertices - window.before.vertices);
    append(kCounterElapsed, elapsed.count());
    // 250 busy microseconds out of 1000 give 25.
    append(kCounterBusy, busy / elapsed * kWholePercentage);
    return result;
}

BusyTimer::BusyTimer(PerfMonitors& monitors) : m_monitors(monitors)
{
    // A timer that starts with no window open stays empty and adds nothing, even if a monitor
    // begins during its life.
    if (monitors.IsAnyActive())
        m_start = Clock::now();
}

BusyTimer::~BusyTimer()
{
    if (m_start)
        m_monitors.m_totals.busy += Clock::now() - *m_start;
}

}  // namespace ZyvDriver::Workstation
