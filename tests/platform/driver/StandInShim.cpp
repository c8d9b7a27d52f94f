/*
 * Takes the profiler's place and prints the calls it receives to stderr, where a test reads them
 * as one line of text. Initialization hands two replacement EGL functions to the driver through
 * the record: one prints and answers, the other ends the process from inside the call.
 */
#include <ZyvProfiler/DriverInterface.h>

#include <dlfcn.h>

#include <cstdlib>

using ZyvDriver::Entry;

namespace
{

// Unbuffered, so that a forked child repeats nothing.
void Say(const char* what, uint32_t number)
{
    std::fprintf(stderr, "%s %x, ", what, number);
}

EGLenum QueryApi()
{
    Say("wrapper", IdOf(Entry::eglQueryAPI));
    return EGL_OPENGL_ES_API;
}

EGLBoolean ExitFromInside()
{
    std::exit(EXIT_SUCCESS);
}

}  // namespace

uint32_t InitializeProfiler(const ProfilerInitRecord* record)
{
    Say("initialize", record->level);

    // The in-process host does this to learn the renderer's name.
    void* egl = dlopen("libEGL_velmar.so", RTLD_LAZY);
    reinterpret_cast<PFNEGLGETERRORPROC>(dlsym(egl, "eglGetError"))();

    // A refusal comes after the first print and before any entry is set, so such a run shows
    // "initialize 2, " and no wrapper.
    if (std::getenv("STAND_IN_REFUSES") != nullptr)
        return 0;
    record->setEntry(IdOf(Entry::eglQueryAPI), reinterpret_cast<ProfilerProc>(&QueryApi));
    record->setEntry(IdOf(Entry::eglWaitGL), reinterpret_cast<ProfilerProc>(&ExitFromInside));
    return 1;
}

void UpdateProfiler(uint32_t eglCallId)
{
    Say("update", eglCallId);
}

void ShutdownProfiler()
{
    std::fputs("shutdown", stderr);
}
