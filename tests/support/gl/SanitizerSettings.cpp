// Linked into every program of a sanitized build, since any of them may come to load Mesa. Whatever is
// suppressed here happens inside the system's GL libraries, which are not built with a sanitizer.
#include <dlfcn.h>
#include <link.h>

#include <ZyvProfiler/Export.h>

#include <string_view>

namespace
{

bool IsMesaRenderer(void* library)
{
    link_map* map = nullptr;
    return dlinfo(library, RTLD_DI_LINKMAP, &map) == 0 && std::string_view(map->l_name).ends_with("_dri.so");
}

}  // namespace

// Mesa unloads its renderer in eglTerminate. What the renderer's globals pointed to would then look leaked, and
// no suppression can name a library that is gone. So it stays, and no leak needs suppressing.
extern "C" ZYV_EXPORT int dlclose(void* library) noexcept
{
    static const auto next = reinterpret_cast<decltype(&dlclose)>(dlsym(RTLD_NEXT, "dlclose"));
    return IsMesaRenderer(library) ? 0 : next(library);
}

// The renderer's threads hand work and memory to each other through atomics and futexes that the sanitizer
// cannot see, so its calls of the C library look like races.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name is the sanitizer's
extern "C" ZYV_EXPORT const char* __tsan_default_suppressions()
{
    return "race:swrast_dri.so\n";
}
