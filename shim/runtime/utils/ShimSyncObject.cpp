#include "shim/runtime/utils/ShimSyncObject.h"

#include "shim/runtime/utils/Threads.h"

#include <ctime>
#include <mutex>

namespace ZyvShim
{

namespace
{

timespec DeadlineAfter(std::chrono::nanoseconds limit)
{
    using namespace std::chrono;
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const nanoseconds deadline = seconds(now.tv_sec) + nanoseconds(now.tv_nsec) + limit;
    return {duration_cast<seconds>(deadline).count(), (deadline % seconds(1)).count()};
}

}  // namespace

ShimSyncObject::ShimSyncObject(const char* name) : m_name(name)
{
    // With these attributes neither primitive allocates, so neither can fail.
    InitRecursiveMutex(m_mutex);
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&m_posted, &attributes);
    pthread_condattr_destroy(&attributes);
}

void ShimSyncObject::Post()
{
    const std::lock_guard guard(*this);
    ++m_posts;
    pthread_cond_signal(&m_posted);
}

void ShimSyncObject::TimedWait(std::chrono::nanoseconds limit)
{
    const timespec deadline = DeadlineAfter(limit);
    const std::lock_guard guard(*this);
    while (m_posts == 0)
    {
        if (pthread_cond_timedwait(&m_posted, &m_mutex, &deadline) != 0)
            break;
    }
    if (m_posts != 0)
        --m_posts;
}

}  // namespace ZyvShim
