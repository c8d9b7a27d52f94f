#pragma once

#include <pthread.h>

#include <chrono>
#include <cstdint>

namespace ZyvShim
{

// A recursive mutex and a counting semaphore that shares it.
class ShimSyncObject
{
public:
    // `name` is not copied.
    explicit ShimSyncObject(const char* name);
    ShimSyncObject(const ShimSyncObject&) = delete;
    ShimSyncObject& operator=(const ShimSyncObject&) = delete;

    const char* Name() const { return m_name; }

    // Spelt for std::lock_guard and std::unique_lock.
    void lock() { pthread_mutex_lock(&m_mutex); }
    void unlock() { pthread_mutex_unlock(&m_mutex); }

    void Post();

    // Takes one post, waiting at most `limit` for it. The caller must not hold the mutex.
    void TimedWait(std::chrono::nanoseconds limit);

private:
    // There is no destructor: the shim's two objects are used until the process is gone.
    const char* m_name;
    uint32_t m_posts = 0;  // guarded by m_mutex
    pthread_cond_t m_posted = {};
    pthread_mutex_t m_mutex = {};
};

}  // namespace ZyvShim
