#pragma once

#include "shim/runtime/driver/DriverEntryTable.h"
#include "shim/runtime/utils/Relaxed.h"

#include <atomic>
#include <cstdint>
#include <memory>

// Spares every wrapper a call into the loader. Android's loader does not offer this model to a library
// that is opened at run time; its own descriptors are nearly as fast.
#ifdef __ANDROID__
#define ZYV_FAST_TLS
#else
#define ZYV_FAST_TLS __attribute__((tls_model("initial-exec")))
#endif

namespace ZyvShim
{

struct PerfMonitor;
struct ProfilerContextState;
struct ProgramOverrideRecord;

// The record that a lookup gave last. It counts only for a name that the record itself bears.
using ProgramRecordCache = std::atomic<ProgramOverrideRecord*>;

// Guarded by the shim lock. Valid only while `generation` is that of the monitor lists, which is never 0.
struct MonitorCache
{
    PerfMonitor* monitor = nullptr;
    uint32_t generation = 0;
};

// What a thread has looked up. While the process has created at most one context, all threads share one of
// these, so every field that is used without the shim lock is atomic.
struct ProfilerThreadState
{
    Relaxed<const DriverEntryTable*> table{&PrimaryDriverTable};  // what the wrappers forward through

    std::atomic<ProfilerContextState*> cachedContext = nullptr;
    Relaxed<bool> cachedContextValid;

    MonitorCache renderCallMonitor;
    MonitorCache periodicMonitor;

    Relaxed<GLuint> currentProgram;  // what the context has bound; 0 when none or not known
    ProgramRecordCache currentProgramRecord = nullptr;
    ProgramRecordCache lookupRecord = nullptr;

    Relaxed<uint64_t> callTime;
    Relaxed<bool> callTimeValid;

    // The rest is guarded by the shim lock.

    // Keeps the last cached record allocated, whoever removes it, until the thread caches another or ends.
    // It is on the heap because a destructor would put a guard in front of every access to this record.
    std::shared_ptr<ProfilerContextState>* contextKeepAlive = nullptr;

    // The EGL context that the driver last reported as current. Kept only in a thread's own record.
    uint64_t boundContext = 0;
};

namespace Detail
{
inline constinit Relaxed<uint32_t> g_contextRecordCount;  // ever created; raised under the shim lock
inline constinit ProfilerThreadState g_sharedThreadState;
inline constinit thread_local ProfilerThreadState t_ownThreadState ZYV_FAST_TLS;

inline bool ThreadStateIsShared()
{
    return g_contextRecordCount <= 1;
}
}  // namespace Detail

// For a wrapper that only forwards.
inline const ProfilerThreadState& PeekThreadState()
{
    using namespace Detail;
    if (ThreadStateIsShared()) [[likely]]
        return g_sharedThreadState;
    return t_ownThreadState;
}

inline const DriverEntryTable& ThreadDispatchTable()
{
    return *PeekThreadState().table;
}

// The calling thread's record. A wrapper asks once, when its call begins.
inline ProfilerThreadState& GetProfilerThreadState()
{
    using namespace Detail;
    ProfilerThreadState& thread = ThreadStateIsShared() ? g_sharedThreadState : t_ownThreadState;
    thread.callTimeValid = false;
    return thread;
}

// The same for an EGL call, which a thread may make without a context. Such a thread must not get the shared
// record: it would end frames and run captures for a context that is current elsewhere.
ProfilerThreadState& GetThreadStateForEglCall();

// The time of the call in progress, read from the clock at most once. Without a record, the time now.
uint64_t CallTime(ProfilerThreadState* thread);

// Forgets the cached context record and goes back to the primary table.
void ResetThreadCache(ProfilerThreadState& thread);

// Forgets everything that the thread has cached about its context. Needs the shim lock.
void ClearPerContextCaches(ProfilerThreadState& thread);

}  // namespace ZyvShim
