#include "platform/driver/System.h"

#include "platform/driver/EglError.h"

#include <dlfcn.h>

#include <string_view>

namespace ZyvDriver::Workstation
{

namespace
{

// The loader answers a bare name with the first loaded library that goes by it, and the system's library goes
// by the name of our link. Asking for that name first attaches it to us, should the program ask for it later.
// The system's GLES library would do the same harm, and is never loaded: EGL hands out its functions.
void* OpenSystemEgl()
{
    dlopen("libEGL.so.1", RTLD_LAZY | RTLD_NOLOAD);
    void* library = dlopen(ZYV_SYSTEM_EGL, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        std::fprintf(stderr, "velmar: cannot load the system's EGL: %s\n", dlerror());
    return library;
}

}  // namespace

ProfilerProc FindSystemFunction(const char* name)
{
    static void* const library = OpenSystemEgl();
    if (library == nullptr)
        return nullptr;
    if (void* exported = std::string_view(name).starts_with("egl") ? dlsym(library, name) : nullptr)
        return reinterpret_cast<ProfilerProc>(exported);

    return KeepingEglError([&] { return CallSystem<Entry::eglGetProcAddress>(name); });
}

}  // namespace ZyvDriver::Workstation
