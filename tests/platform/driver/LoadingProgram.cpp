// Usage: driver_test_program [ENDING]. Makes one EGL call, then ends as it is told.
#include <EGL/egl.h>
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <future>
#include <string_view>
#include <thread>

namespace
{

void* const egl = dlopen("libEGL.so", RTLD_NOW);

void Call(const char* name)
{
    reinterpret_cast<unsigned (*)()>(dlsym(egl, name))();
}

void CallOnThreadThatStays()
{
    static std::promise<void>& called = *new std::promise<void>;
    std::thread([] {
        Call("eglQueryAPI");
        called.set_value();
        pause();
    }).detach();
    called.get_future().wait();
}

void CallInForkedChild()
{
    if (fork() == 0)
    {
        Call("eglQueryAPI");
        std::exit(EXIT_SUCCESS);
    }
    wait(nullptr);
}

// Whether the names that the system's libraries go by still lead to the driver, once those are in use.
bool VersionedNamesFindTheDriver()
{
    Call("eglGetError");
    reinterpret_cast<PFNEGLGETPROCADDRESSPROC>(dlsym(egl, "eglGetProcAddress"))("glBlendBarrier");
    return dlopen("libEGL.so.1", RTLD_NOW) == egl &&
           dlopen("libGLESv2.so.2", RTLD_NOW) == dlopen("libGLESv2_velmar.so", RTLD_NOW);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string_view ending = argc > 1 ? argv[1] : "";
    if (ending == "call-late")
        std::atexit([] { Call("eglQueryAPI"); });
    Call("eglQueryAPI");

    if (ending == "thread-ended")
        std::thread(Call, "eglQueryAPI").join();
    else if (ending == "thread-stays")
        CallOnThreadThatStays();
    else if (ending == "fork")
        CallInForkedChild();
    else if (ending == "exit-inside")
        Call("eglWaitGL");
    else if (ending == "names")
        return VersionedNamesFindTheDriver() ? EXIT_SUCCESS : EXIT_FAILURE;
}
