// The thread primitives of the shim. Each reports failure by its result.
#pragma once

#include <pthread.h>

#include <optional>

namespace ZyvShim
{

bool InitRecursiveMutex(pthread_mutex_t& mutex);

// Starts a joinable thread that never receives the signals meant for the application.
std::optional<pthread_t> StartThread(void* (*body)(void*), void* argument);

}  // namespace ZyvShim
