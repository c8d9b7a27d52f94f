#include "platform/driver/ShimLoader.h"

#include "platform/driver/ContextList.h"
#include "platform/driver/Dispatch.h"
#include "platform/driver/Driver.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace ZyvDriver::Workstation
{

namespace
{

constexpr char kLevelVariable[] = "ZYV_DRIVER_LEVEL";
constexpr char kShimName[] = "libZyvProfiler.so";

struct Loader
{
    // Guards the rest, and is held while the shim starts and shuts down, so it comes before the shim's locks.
    // The in-process host makes EGL calls while the shim starts; they come from a thread already admitted.
    std::mutex mutex;
    bool hasStarted = false;
    pthread_key_t threadEnd = 0;

    // These are used without the mutex too.
    std::atomic<size_t> knownThreads = 0;
    std::atomic<decltype(&UpdateProfiler)> update = nullptr;  // null unless the shim is running

    decltype(&ShutdownProfiler) shutdown = nullptr;
};

constinit Loader loader;

std::filesystem::path LocateShim()
{
    Dl_info driver{};
    std::error_code error;
    dladdr(&loader, &driver);
    return std::filesystem::canonical(driver.dli_fname, error).parent_path().parent_path() / kShimName;
}

// Worked out at load time: the driver's path may be relative, and the program may change its directory.
const std::filesystem::path& shimPath = *new std::filesystem::path(LocateShim());

std::optional<uint32_t> RequestedLevel()
{
    const char* variable = std::getenv(kLevelVariable);
    const std::string_view text = variable != nullptr ? variable : "";
    if (text.empty())
        return std::nullopt;

    uint32_t level = 0;
    const auto [end, error] = std::from_chars(text.begin(), text.end(), level);
    if (error == std::errc() && end == text.end())
        return level;
    std::fprintf(stderr, "velmar: %s is not a number; running without the profiler\n", kLevelVariable);
    return std::nullopt;
}

void ShutDownShim()
{
    // A signal handler or a debug callback may exit from inside a call.
    const ThreadState& thread = CurrentThread();
    if (loader.update == nullptr || thread.applicationCall != Entry{})
        return;

    const std::lock_guard lock(loader.mutex);
    if (loader.knownThreads != (thread.isKnown ? 1 : 0))
        return;
    loader.update = nullptr;
    loader.shutdown();
}

// A forked child has the shim's locks and its socket, but not its threads.
void AbandonShim()
{
    loader.update = nullptr;
    RestoreOwnEntries();
}

template <typename Function>
Function* FindIn(void* library, const char* name)
{
    return library != nullptr ? reinterpret_cast<Function*>(dlsym(library, name)) : nullptr;
}

void StartShim(uint32_t level)
{
    void* shim = dlopen(shimPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    const auto initialize = FindIn<decltype(InitializeProfiler)>(shim, "InitializeProfiler");
    const auto update = FindIn<decltype(UpdateProfiler)>(shim, "UpdateProfiler");
    loader.shutdown = FindIn<decltype(ShutdownProfiler)>(shim, "ShutdownProfiler");
    if (initialize == nullptr || update == nullptr || loader.shutdown == nullptr)
    {
        const char* reason = dlerror();
        std::fprintf(stderr, "velmar: running without the profiler: %s\n",
                     reason != nullptr ? reason : "it lacks an entry point");
        return;
    }

    const ProfilerInitRecord record{level, &ZyvDriverGetEntry, &ZyvDriverSetEntry};
    if (initialize(&record) == 0)
        return;
    loader.update = update;
    pthread_atfork(nullptr, nullptr, &AbandonShim);
    std::atexit(&ShutDownShim);
}

void OnThreadEnd(void*)
{
    ForgetCurrentContext();
    CurrentThread().isKnown = false;
    --loader.knownThreads;
}

}  // namespace

void AdmitThread(ThreadState& thread)
{
    const std::lock_guard lock(loader.mutex);
    const bool isFirst = !std::exchange(loader.hasStarted, true);
    if (isFirst)
        pthread_key_create(&loader.threadEnd, &OnThreadEnd);

    thread.isKnown = true;
    ++loader.knownThreads;
    pthread_setspecific(loader.threadEnd, &thread);

    if (const std::optional<uint32_t> level = isFirst ? RequestedLevel() : std::nullopt)
        StartShim(*level);
}

void UpdateShim(Entry eglCall)
{
    if (const auto update = loader.update.load())
        update(IdOf(eglCall));
}

}  // namespace ZyvDriver::Workstation
