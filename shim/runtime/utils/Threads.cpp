#include "shim/runtime/utils/Threads.h"

#include <csignal>

namespace ZyvShim
{

bool InitRecursiveMutex(pthread_mutex_t& mutex)
{
    pthread_mutexattr_t attributes;
    if (pthread_mutexattr_init(&attributes) != 0)
        return false;
    const bool made = pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE) == 0 &&
                      pthread_mutex_init(&mutex, &attributes) == 0;
    pthread_mutexattr_destroy(&attributes);
    return made;
}

std::optional<pthread_t> StartThread(void* (*body)(void*), void* argument)
{
    // A thread inherits its creator's mask. Faults stay deliverable, for the application's crash handler.
    sigset_t blocked;
    sigset_t previous;
    sigfillset(&blocked);
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS})
        sigdelset(&blocked, fault);
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);

    pthread_t thread;
    const bool started = pthread_create(&thread, nullptr, body, argument) == 0;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return started ? std::optional(thread) : std::nullopt;
}

}  // namespace ZyvShim
