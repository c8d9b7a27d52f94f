#include "host/renderstages/TraceClock.h"

#include "host/renderstages/Common.h"

#include <sys/time.h>

#include <ctime>

std::atomic<uint64_t> GpuRenderingStagesDataSource::sStartOfTraceTODMicroseconds = 0;
std::atomic<uint64_t> GpuRenderingStagesDataSource::sStartOfTraceMonotonicNanoseconds = 0;

namespace RenderStages
{

namespace
{

// Keeps the two start-of-trace values a pair. Halves of two readings would displace a packet of a running session
// by the time between its set-up and the next one's. Innermost.
std::mutex& gStartOfTraceMutex = *new std::mutex;

}  // namespace

std::optional<ClockReading> ReadClocks()
{
    using namespace std::chrono;
    timeval day{};
    timespec boot{};
    if (gettimeofday(&day, nullptr) != 0 || clock_gettime(CLOCK_BOOTTIME, &boot) != 0)
        return std::nullopt;
    return ClockReading{static_cast<uint64_t>((seconds(day.tv_sec) + microseconds(day.tv_usec)).count()),
                        static_cast<uint64_t>((seconds(boot.tv_sec) + nanoseconds(boot.tv_nsec)).count())};
}

void SetStartOfTrace(const ClockReading& reading)
{
    const std::lock_guard lock(gStartOfTraceMutex);
    DataSource::sStartOfTraceTODMicroseconds = reading.timeOfDayMicroseconds;
    DataSource::sStartOfTraceMonotonicNanoseconds = reading.bootNanoseconds;
}

uint64_t ToBootNanoseconds(uint64_t timeOfDayMicroseconds)
{
    // For a time before the start the difference wraps around, and so does the sum: to the right value.
    const std::lock_guard lock(gStartOfTraceMutex);
    return DataSource::sStartOfTraceMonotonicNanoseconds +
           (timeOfDayMicroseconds - DataSource::sStartOfTraceTODMicroseconds) * kNanosecondsPerMicrosecond;
}

}  // namespace RenderStages
