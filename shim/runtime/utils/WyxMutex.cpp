/*
 * Wraps a pthread mutex in an object that Create places in calloc memory and Destroy gives back
 * with free, so only objects from Create may be destroyed that way. Lock can leave the mutex
 * alone, and Unlock then goes by the lock count.
 */
#include <ZyvProfiler/WyxMutex.h>

#include "shim/runtime/utils/Threads.h"

#include <cstdlib>
#include <new>

namespace
{
constexpr uint32_t kLockOnlyWhenShared = 1U << 0;
constexpr uint32_t kInitialized = 1U << 1;
}  // namespace

WyxMutex::WyxMutex(WyxMutexLevel level, int shared) : m_level(level), m_flags(shared & kLockOnlyWhenShared)
{
    if (ZyvShim::InitRecursiveMutex(m_mutex))
        m_flags |= kInitialized;
}

WyxMutex::~WyxMutex() = default;

WyxMutex* WyxMutex::Create(WyxMutexLevel level, int shared)
{
    void* storage = std::calloc(1, sizeof(WyxMutex));
    if (storage == nullptr)
        return nullptr;
    auto* mutex = new (storage) WyxMutex(level, shared);
    if ((mutex->m_flags & kInitialized) != 0)
        return mutex;
    // Without kInitialized, Destroy skips pthread_mutex_destroy and only frees the storage.
    mutex->Destroy();
    return nullptr;
}

void WyxMutex::Destroy()
{
    if ((m_flags & kInitialized) != 0)
        pthread_mutex_destroy(&m_mutex);
    std::free(this);
}

void WyxMutex::Lock()
{
    // With the flag set, a sharing count of 0 or 1 returns here; 2 locks.
    if ((m_flags & kLockOnlyWhenShared) != 0 && m_sharingCount < 2)
        return;
    pthread_mutex_lock(&m_mutex);
    ++m_lockCount;
}

void WyxMutex::Unlock()
{
    if (m_lockCount == 0)
        return;
    --m_lockCount;
    pthread_mutex_unlock(&m_mutex);
}
