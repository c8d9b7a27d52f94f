/*
 * Plays the driver for the library under test. StartEmptyDriver loads the library and passes it
 * two callbacks: one hands out the driver's functions, the other keeps the wrappers that the
 * library installs in their place. Calls made through InstalledFunction thus pass through a
 * wrapper, while DriverFunction gives the bare function to compare with. Contexts are mere numbers
 * kept in globals, and a replacement for pthread_mutex_lock counts the locks of each thread.
 */
#include "benchmarks/support/EmptyDriver.h"

#include "benchmarks/support/EmptyFunctions.h"

#include <dlfcn.h>
#include <pthread.h>

#include <cstdlib>
#include <map>

namespace ZyvBenchmark
{

namespace
{

thread_local uint64_t t_locks = 0;
void* g_library = nullptr;
std::map<Entry, ProfilerProc> g_bodies;
std::map<Entry, ProfilerProc> g_installed;
uintptr_t g_contextCount = 0;
uintptr_t g_currentContext = 0;

// Handles run 1, 2, 3 and so on, so none equals EGL_NO_CONTEXT.
uintptr_t CreateContext()
{
    return ++g_contextCount;
}

uintptr_t CurrentContext()
{
    return g_currentContext;
}

uintptr_t MakeCurrent(EGLDisplay, EGLSurface, EGLSurface, EGLContext context)
{
    g_currentContext = reinterpret_cast<uintptr_t>(context);
    return EGL_TRUE;
}

template <Entry E, typename... Args>
auto CallEgl(Args... args)
{
    return reinterpret_cast<ZyvDriver::Prototype<E>*>(InstalledFunction(E))(args...);
}

}  // namespace

// A body given here goes before the defaults in DriverFunction, including those for contexts.
void SetDriverFunction(Entry entry, ProfilerProc function)
{
    g_bodies[entry] = function;
}

ProfilerProc DriverFunction(Entry entry)
{
    if (const auto body = g_bodies.find(entry); body != g_bodies.end())
        return body->second;
    switch (entry)
    {
    case Entry::eglCreateContext: return reinterpret_cast<ProfilerProc>(CreateContext);
    case Entry::eglMakeCurrent: return reinterpret_cast<ProfilerProc>(MakeCurrent);
    case Entry::eglGetCurrentContext:
    case Entry::kDrvGetContext: return reinterpret_cast<ProfilerProc>(CurrentContext);
    default: return reinterpret_cast<ProfilerProc>(Nothing);
    }
}

// Throws std::out_of_range for an entry that the library has not installed, and so for any entry
// before StartEmptyDriver.
ProfilerProc InstalledFunction(Entry entry)
{
    return g_installed.at(entry);
}

void StartEmptyDriver()
{
    g_library = dlopen(ZYV_LIBRARY, RTLD_NOW);
    if (g_library == nullptr)
    {
        std::fprintf(stderr, "%s\n", dlerror());
        std::exit(EXIT_FAILURE);
    }
    // The callbacks are plain function pointers without room for a context argument, which is why
    // both maps are global.
    const ProfilerInitRecord record = {2, [](uint32_t id) { return DriverFunction(Entry{id}); },
                                       [](uint32_t id, ProfilerProc function) { g_installed[Entry{id}] = function; }};
    reinterpret_cast<decltype(&InitializeProfiler)>(dlsym(g_library, "InitializeProfiler"))(&record);
}

void StartServer()
{
    reinterpret_cast<decltype(&UpdateProfiler)>(dlsym(g_library, "UpdateProfiler"))(IdOf(Entry::eglGetError));
}

void UseNewContext()
{
    EGLContext context = CallEgl<Entry::eglCreateContext>(nullptr, nullptr, nullptr, nullptr);
    CallEgl<Entry::eglMakeCurrent>(nullptr, nullptr, nullptr, context);
    SwapBuffers();
}

void SwapBuffers()
{
    CallEgl<Entry::eglSwapBuffers>(nullptr, nullptr);
}

uint64_t LockCount()
{
    return t_locks;
}

}  // namespace ZyvBenchmark

// The program's definition takes the place of the C library's.
extern "C" ZYV_EXPORT int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    // RTLD_NEXT finds the definition after this one, the real lock. Looking the name up from the
    // start would find this function again and recurse.
    static const auto lock = reinterpret_cast<decltype(&pthread_mutex_lock)>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    ++ZyvBenchmark::t_locks;
    return lock(mutex);
}
