/*
 * Sets a thread's name through pthreads, passing on the error number.
 */
#include "host/scope/ThreadName.h"

#include <pthread.h>

int SetThreadName(std::thread* thread, const std::string& name)
{
    return pthread_setname_np(thread ? thread->native_handle() : pthread_self(), name.c_str());
}
