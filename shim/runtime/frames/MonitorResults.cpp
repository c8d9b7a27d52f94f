// Turning a monitor's results into tokens.
#include "platform/android/Device.h"
#include "protocol/ByteReader.h"
#include "protocol/Tokens.h"
#include "shim/runtime/driver/SuspendedDriverStates.h"
#include "shim/runtime/state/PerfMonitor.h"
#include "shim/runtime/utils/WallClock.h"

#include <ZyvProfiler/OsUtils.h>

namespace ZyvShim
{

using namespace ZyvStream;

namespace
{

// In the driver's results, each value follows one of these.
struct ResultKey
{
    uint32_t group;
    uint32_t counter;
};

// Gives 0 if the driver writes nothing, which the callers take as no result or no data.
GLuint Query(const PerfMonitor& monitor, GLenum name)
{
    GLuint value = 0;
    CallDriver<Entry::glGetPerfMonitorCounterDataAMD>(monitor.monitor, name, GLsizei{sizeof(value)}, &value, nullptr);
    return value;
}

// Waits at most once: glFinish completes the work issued so far, and results still unavailable
// after it count as a failure, so there is no endless polling.
bool AwaitResults(const PerfMonitor& monitor)
{
    GLuint available = Query(monitor, GL_PERFMON_RESULT_AVAILABLE_AMD);
    if (available == GL_FALSE)
    {
        CallDriver<Entry::glFinish>();
        available = Query(monitor, GL_PERFMON_RESULT_AVAILABLE_AMD);
    }
    return available == GL_TRUE;
}

Bytes Fail(const char* message)
{
    WyxOsUtils::LogSystem("%s", message);
    return {};
}

// Empty on failure. On success there is room for a token for every active counter.
Bytes FetchRawResults(PerfMonitor& monitor)
{
    const GLuint size = Query(monitor, GL_PERFMON_RESULT_SIZE_AMD);
    if (size == 0)
        return Fail("No Monitor data available");
    // The size is passed on as a signed GLsizei, so a larger one would turn negative.
    if (size > INT32_MAX || !monitor.rawResults.Reserve(size))
        return Fail("Couldn't allocate memory for Counter Data");
    if (!monitor.records.Reserve(monitor.activeTotal * sizeof(CounterToken)))
        return Fail("Couldn't allocate memory for ZyvStream Data");

    GLint written = 0;
    CallDriver<Entry::glGetPerfMonitorCounterDataAMD>(
        monitor.monitor, GL_PERFMON_RESULT_AMD, static_cast<GLsizei>(size), monitor.rawResults.As<GLuint>(), &written);
    // A partial write is refused as a whole, as the rest of the buffer might hold bytes of an
    // earlier read.
    if (static_cast<GLuint>(written) != size)
        return Fail("Not all reported available counter data was written");
    return {monitor.rawResults.Data(), size};
}

// The results do not name their types, so the driver is asked for each counter. The type decides
// how many bytes its value takes.
std::optional<CounterValueType> ValueTypeOf(const ResultKey& key)
{
    GLenum type = 0;
    CallDriver<Entry::glGetPerfMonitorCounterInfoAMD>(key.group, key.counter, GL_COUNTER_TYPE_AMD, &type);
    switch (type)
    {
    case GL_UNSIGNED_INT: return kCounterU32;
    case GL_UNSIGNED_INT64_AMD: return kCounterU64;
    case GL_FLOAT: return kCounterFloat;
    case GL_PERCENTAGE_AMD: return kCounterPercentage;
    default: WyxOsUtils::LogSystem("Unknown Counter Type"); return std::nullopt;
    }
}

// A 64-bit value takes 8 bytes and the others take 4. Floats and percentages are carried as their
// raw bits, not converted: a float of 1.0 becomes 0x3F800000 in the low half.
std::optional<uint64_t> ReadValue(ByteReader& results, CounterValueType type)
{
    if (type == kCounterU64)
        return results.Read<uint64_t>();
    return results.Read<uint32_t>();
}

// Results that end early give the counters that they hold whole.
std::span<const CounterToken> MakeTokens(const PerfMonitor& monitor, ByteReader results, CounterValue record)
{
    const ZYVSTREAMHeader header = {kTokenCounterValue, sizeof(record), ZyvPlatform::ThreadId()};
    auto* const tokens = monitor.records.As<CounterToken>();
    size_t count = 0;
    for (; count < monitor.activeTotal; ++count)
    {
        // A key takes 8 bytes, so an entry has 12 or 16. If a 32-bit and a 64-bit counter are
        // active but only 20 bytes came, the first token is made, the second key is read, its
        // value is missing, and one token is returned.
        const std::optional<ResultKey> key = results.Read<ResultKey>();
        if (!key)
            break;
        const std::optional<CounterValueType> type = ValueTypeOf(*key);
        // The length of a value of unknown type is unknown too, so the next key can't be found.
        // The tokens made before it are dropped as well.
        if (!type)
            return {};
        const std::optional<uint64_t> value = ReadValue(results, *type);
        if (!value)
            break;

        record.group = key->group;
        record.counter = key->counter;
        record.valueType = *type;
        record.value = *value;
        tokens[count] = {header, std::bit_cast<decltype(CounterToken::payload)>(record)};
    }
    // The span points into monitor.records, so it must be used before the next read of this
    // monitor and before its destruction.
    return {tokens, count};
}

}  // namespace

// Must follow EndMonitorSample, in the monitor's own context. Gives an empty span when sampling is
// off, no counter is active, the context is not current or the results fail to arrive.
std::span<const CounterToken> ReadMonitorResults(PerfMonitor& monitor, uint32_t drawIndex)
{
    if (!monitor.samplingEnabled || monitor.activeTotal == 0)
        return {};
    const SuspendedDriverStates suspended;
    if (!monitor.IsContextCurrent())
        return {};

    // Cleared before the wait, so a read that fails also leaves nothing pending.
    monitor.resultsPending = false;
    if (!AwaitResults(monitor))
        return {};
    // The fields that all tokens of this read share; MakeTokens fills in the rest for each
    // counter. windowMs is rounded down, so 16667 microseconds give 16, while windowUs keeps the
    // exact length.
    const CounterValue window = {.drawIndex = drawIndex,
                                 .list = monitor.list,
                                 .windowMs = static_cast<uint32_t>(monitor.windowLength / kUsPerMs),
                                 .windowUs = monitor.windowLength,
                                 .windows = monitor.windows,
                                 .context = monitor.context};
    // A failed fetch gives an empty reader, whose first key is missing, so the result is an empty
    // span.
    return MakeTokens(monitor, ByteReader(FetchRawResults(monitor)), window);
}

}  // namespace ZyvShim
