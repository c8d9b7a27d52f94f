#pragma once

#include <ZyvProfiler/Export.h>

#include <pthread.h>

#include <cstdint>

// Stored, never interpreted.
enum WyxMutexLevel : uint32_t
{
    WyxMutexLevel0,
    WyxMutexLevel1,
    WyxMutexLevel2,
    WyxMutexLevel3,
};

// A recursive mutex for the components of the driver.
class ZYV_EXPORT WyxMutex
{
public:
    // With bit 0 of `shared` set, the mutex locks only while at least two users share it.
    WyxMutex(WyxMutexLevel level, int shared);
    ~WyxMutex();  // NOLINT(performance-trivially-destructible): the driver links to it
    WyxMutex(const WyxMutex&) = delete;
    WyxMutex& operator=(const WyxMutex&) = delete;

    // A mutex on the heap, or null. Release it with Destroy.
    static WyxMutex* Create(WyxMutexLevel level, int shared);
    void Destroy();

    void Lock();

    // Does nothing when the mutex is not held.
    void Unlock();

private:
    [[maybe_unused]] WyxMutexLevel m_level;
    uint32_t m_lockCount = 0;
    uint32_t m_sharingCount = 0;
    uint32_t m_flags;
    pthread_mutex_t m_mutex = {};
};
