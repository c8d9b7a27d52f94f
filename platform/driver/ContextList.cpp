/*
 * Pairs each context that the system creates with a record holding the driver's own Context, and
 * points the calling thread's state at the record it has made current. The system is called first
 * and the records follow only if it succeeds, both under one mutex. A destroyed context that is
 * still current keeps its record until its thread switches away, since that thread goes on using
 * it.
 */
#include "platform/driver/ContextList.h"

#include "platform/driver/Context.h"
#include "platform/driver/System.h"

#include <EGL/eglext.h>

#include <list>
#include <mutex>

namespace ZyvDriver::Workstation
{

namespace
{

struct ContextRecord
{
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext handle = EGL_NO_CONTEXT;
    uint32_t variant = kPrimaryVariant;
    bool isCurrent = false;
    bool isDestroyed = false;  // the record stays for as long as it is current
    Context context{};
};

struct ContextList
{
    // Held across the system's call too, because the system reuses the handle of a destroyed context at once.
    // Recursive, since the system may call the application's debug callback. The shim is not called inside it.
    std::recursive_mutex mutex;
    // A list, because ThreadState keeps pointers to the contexts inside, and those must survive
    // the adding and removing of other records.
    std::list<ContextRecord> records;
};

// Never destroyed: other threads may go on rendering while the process exits.
ContextList& Contexts()
{
    static ContextList& contexts = *new ContextList;
    return contexts;
}

// Walks name and value pairs up to EGL_NONE. {EGL_CONTEXT_CLIENT_VERSION, 3,
// EGL_CONTEXT_OPENGL_NO_ERROR_KHR, EGL_TRUE, EGL_NONE} gives the secondary variant on the second
// pass; a null list gives the primary one.
uint32_t VariantFor(const EGLint* attributes)
{
    for (; attributes != nullptr && attributes[0] != EGL_NONE; attributes += 2)
    {
        if (attributes[0] == EGL_CONTEXT_OPENGL_NO_ERROR_KHR && attributes[1] != EGL_FALSE)
            return kSecondaryVariant;
    }
    return kPrimaryVariant;
}

void RemoveUnusedRecords()
{
    Contexts().records.remove_if([](const ContextRecord& record) { return record.isDestroyed && !record.isCurrent; });
}

template <typename Predicate>
void DestroyRecords(const Predicate& matches)
{
    // Earlier marks are kept, as a record may have been waiting since a previous call.
    for (ContextRecord& record : Contexts().records)
        record.isDestroyed = record.isDestroyed || matches(record);
    RemoveUnusedRecords();
}

// Expects the mutex to be held. If A was destroyed while current and the thread switches to B, A
// loses isCurrent, B gains it, and the last line frees A.
void SetCurrentRecord(EGLContext handle)
{
    ThreadState& thread = CurrentThread();
    // Cleared first, so that EGL_NO_CONTEXT or a handle without a record leaves no context and the
    // primary variant.
    const Context* previous = std::exchange(thread.context, nullptr);
    thread.eglContext = handle;
    thread.variant = kPrimaryVariant;
    for (ContextRecord& record : Contexts().records)
    {
        // Compared by address, since a handle may have been reused. Clearing before setting lets a
        // switch to the same context end with isCurrent true.
        if (&record.context == previous)
            record.isCurrent = false;
        if (record.handle == handle)
        {
            record.isCurrent = true;
            thread.context = &record.context;
            thread.variant = record.variant;
        }
    }
    RemoveUnusedRecords();
}

// Runs a call after which `handle` is the thread's current context, if it succeeds.
template <typename Call>
EGLBoolean SwitchTo(EGLContext handle, const Call& call)
{
    // The pass has to end while its own context is still current. It ends even if the switch then
    // fails.
    if (Context* previous = CurrentThread().context)
        previous->EndPass();

    const std::lock_guard lock(Contexts().mutex);
    const EGLBoolean succeeded = call();
    if (succeeded != EGL_FALSE)
        SetCurrentRecord(handle);
    return succeeded;
}

}  // namespace

EGLContext CreateContext(EGLDisplay display, EGLConfig config, EGLContext share, const EGLint* attributes)
{
    const std::lock_guard lock(Contexts().mutex);
    EGLContext handle = CallSystem<Entry::eglCreateContext>(display, config, share, attributes);
    if (handle != EGL_NO_CONTEXT)
        Contexts().records.push_back({.display = display, .handle = handle, .variant = VariantFor(attributes)});
    return handle;
}

EGLBoolean DestroyContext(EGLDisplay display, EGLContext context)
{
    const std::lock_guard lock(Contexts().mutex);
    const EGLBoolean succeeded = CallSystem<Entry::eglDestroyContext>(display, context);
    if (succeeded != EGL_FALSE)
        DestroyRecords([&](const ContextRecord& record) { return record.handle == context; });
    return succeeded;
}

EGLBoolean Terminate(EGLDisplay display)
{
    const std::lock_guard lock(Contexts().mutex);
    const EGLBoolean succeeded = CallSystem<Entry::eglTerminate>(display);
    if (succeeded != EGL_FALSE)
        DestroyRecords([&](const ContextRecord& record) { return record.display == display; });
    return succeeded;
}

EGLBoolean MakeCurrent(EGLDisplay display, EGLSurface draw, EGLSurface read, EGLContext context)
{
    return SwitchTo(context, [&] { return CallSystem<Entry::eglMakeCurrent>(display, draw, read, context); });
}

EGLBoolean ReleaseThread()
{
    return SwitchTo(EGL_NO_CONTEXT, CallSystem<Entry::eglReleaseThread>);
}

// Makes no EGL call and updates the records alone, which also frees a destroyed context that this
// thread was the last to hold.
void ForgetCurrentContext()
{
    const std::lock_guard lock(Contexts().mutex);
    SetCurrentRecord(EGL_NO_CONTEXT);
}

}  // namespace ZyvDriver::Workstation
