/*
 * Stands in for the GL driver that the shim hooks into. An application's call enters through Call,
 * which asks BeginCall for the pointer installed for the thread's variant. That pointer is the
 * driver's own function or whatever the shim put in its place, and the driver's own functions all
 * end in Handle, which records the call and runs its handler. Current context and suspend states
 * are kept per thread, while handlers, records and known contexts are shared under one mutex.
 * Functions have to be removed before Start, which fills the dispatch table.
 */
#include "tests/shim/support/FakeDriver.h"

#include "tests/shim/support/FakeFunctions.h"

namespace ZyvTest
{

using namespace ZyvDriver;

namespace
{

// Contexts run 0x7A00001000, 0x7A00001100 and so on. The step is larger than kHandleOffset, so the
// handle 0x7A00001008 does not land on the next context.
constexpr uintptr_t kContextStride = 0x100;
constexpr ContextHandle kHandleOffset = 8;  // so that a driver handle is never the EGL one

struct ThreadState
{
    EGLContext context = EGL_NO_CONTEXT;
    uint32_t variant = kPrimaryVariant;
    // A and B start non-zero because Handle takes a 0 in either as the mark of a suspended thread.
    // C has no part in that test.
    uint32_t stateA = 0xA;
    uint32_t stateB = 0xB;
    uint32_t stateC = 0xC;
};

// Handle is static and the callbacks in Start capture nothing, so they reach the driver through
// this pointer.
FakeDriver* g_driver = nullptr;
thread_local ThreadState t_thread;

}  // namespace

FakeDriver::FakeDriver(const ShimFunctions& shim) : m_shim(shim)
{
    g_driver = this;
    // The thread's state outlives a driver. Without this, a context left current by an earlier
    // driver on this thread would still be current here.
    t_thread = {};
    AddEglBehaviour();
    AddServiceBehaviour();
    On<Entry::glGetString>([](GLenum name) {
        const char* text = name == GL_RENDERER ? kRenderer : "Torvane";
        return CurrentHandle() != 0 ? reinterpret_cast<const GLubyte*>(text) : nullptr;
    });
}

FakeDriver::~FakeDriver()
{
    // This comes before the pointer is cleared, because a driver function called during shutdown
    // still goes through g_driver.
    Stop();
    g_driver = nullptr;
}

void FakeDriver::AddEglBehaviour()
{
    On<Entry::eglCreateContext>([this](EGLDisplay, EGLConfig config, EGLContext, const EGLint*) {
        auto* const context = FromWord<EGLContext>(std::exchange(m_nextContext, m_nextContext + kContextStride));
        // The config is no real config: CreateContext passes the variant in it.
        m_variantOfContext[context] = static_cast<uint32_t>(ToWord(config));
        return context;
    });
    // The number of erased entries, 1 or 0, serves as EGL_TRUE or EGL_FALSE. A destroyed context
    // stays current on its thread until that thread switches or releases.
    On<Entry::eglDestroyContext>([this](EGLDisplay, EGLContext context) { return m_variantOfContext.erase(context); });
    On<Entry::eglMakeCurrent>([this](EGLDisplay, EGLSurface, EGLSurface, EGLContext context) {
        if (context != EGL_NO_CONTEXT && !m_variantOfContext.contains(context))
            return EGL_FALSE;
        t_thread.context = context;
        // The variant is copied into the thread's state, so BeginCall can choose a dispatch
        // without the map or its lock.
        t_thread.variant = context != EGL_NO_CONTEXT ? m_variantOfContext[context] : kPrimaryVariant;
        return EGL_TRUE;
    });
    On<Entry::eglReleaseThread>([] {
        t_thread = {};
        return EGL_TRUE;
    });
    On<Entry::eglGetCurrentContext>([] { return t_thread.context; });
    On<Entry::eglQuerySurface>([](EGLDisplay, EGLSurface surface, EGLint attribute, EGLint* value) {
        // For a window the value is left untouched, so a caller tells the two kinds apart only if
        // it set the value beforehand.
        if (surface == kPbuffer && attribute == EGL_LARGEST_PBUFFER)
            *value = EGL_FALSE;
        return EGL_TRUE;
    });
    Returns(Entry::eglSwapBuffers, EGL_TRUE);
}

void FakeDriver::AddServiceBehaviour()
{
    On<Entry::kDrvGetContext>(CurrentHandle);
    On<Entry::kDrvContextVariant>([] { return t_thread.variant; });
    // The selection is shared by all threads and steers both callbacks that Start hands to the
    // shim.
    On<Entry::kDrvSelectVariant>([this](uint32_t variant) { m_selectedVariant = variant; });
    On<Entry::kDrvSuspendStateA>([] { return t_thread.stateA; });
    On<Entry::kDrvSuspendStateB>([] { return t_thread.stateB; });
    On<Entry::kDrvSuspendStateC>([] { return t_thread.stateC; });
    On<Entry::kDrvSetSuspendStateA>([](uint32_t value) { t_thread.stateA = value; });
    On<Entry::kDrvSetSuspendStateB>([](uint32_t value) { t_thread.stateB = value; });
    On<Entry::kDrvSetSuspendStateC>([](uint32_t value) { t_thread.stateC = value; });
}

void FakeDriver::SetHandler(Entry entry, Handler handler)
{
    // A later handler replaces the earlier one, which is how a test overrides the default
    // behaviour.
    const std::lock_guard guard(m_mutex);
    m_handlers[entry] = std::move(handler);
}

void FakeDriver::Returns(Entry entry, Word result)
{
    SetHandler(entry, [result](std::span<const Word>) { return result; });
}

void FakeDriver::Remove(Entry entry)
{
    m_removed.insert(entry);
}

void FakeDriver::StopRecording()
{
    const std::lock_guard guard(m_mutex);
    m_recording = false;
}

ProfilerProc FakeDriver::OwnFunction(Entry entry, uint32_t variant) const
{
    return m_removed.contains(entry) ? nullptr : FakeFunction(entry, variant);
}

uint32_t FakeDriver::Start(uint32_t level)
{
    for (const EntryInfo& info : kEntries)
    {
        // Both variants are filled before the shim initializes, so it finds a complete table.
        // Starting again also wipes out wrappers from the previous run.
        for (const uint32_t variant : {kPrimaryVariant, kSecondaryVariant})
            m_dispatch[ZyvDriver::IdOf(info.entry)][variant] = OwnFunction(info.entry, variant);
    }
    const ProfilerInitRecord record = {
        level,
        [](uint32_t id) { return g_driver->OwnFunction(Entry{id}, g_driver->m_selectedVariant); },
        [](uint32_t id, ProfilerProc function) { g_driver->m_dispatch.at(id)[g_driver->m_selectedVariant] = function; },
    };
    // Set whatever initialize returns, so Stop calls shutdown after a refused start too.
    m_started = true;
    return m_shim.initialize(&record);
}

void FakeDriver::Stop()
{
    // The flag is cleared as it is read, so a test may call Stop and the destructor's second call
    // does nothing.
    if (std::exchange(m_started, false))
        m_shim.shutdown();
}

ProfilerProc FakeDriver::BeginCall(Entry entry)
{
    // The update comes before the pointer is read, so a wrapper that it installs already applies
    // to this call.
    if (m_started && IsEgl(entry))
        m_shim.update(ZyvDriver::IdOf(entry));
    return Installed(entry, t_thread.variant);
}

EGLContext FakeDriver::CreateContext(EGLContext share, uint32_t variant)
{
    return Call<Entry::eglCreateContext>(kDisplay, FromWord<EGLConfig>(variant), share, nullptr);
}

bool FakeDriver::MakeCurrent(EGLContext context)
{
    return Call<Entry::eglMakeCurrent>(kDisplay, kWindow, kWindow, context) == EGL_TRUE;
}

void FakeDriver::DestroyContext(EGLContext context)
{
    Call<Entry::eglDestroyContext>(kDisplay, context);
}

void FakeDriver::Draw()
{
    Call<Entry::glDrawArrays>(GL_TRIANGLES, 0, 3);
}

void FakeDriver::Swap()
{
    Call<Entry::eglSwapBuffers>(kDisplay, kWindow);
}

void FakeDriver::SetNextContext(EGLContext context)
{
    const std::lock_guard guard(m_mutex);
    // Later contexts count on from here: after 0x5000 comes 0x5100.
    m_nextContext = ToWord(context);
}

ContextHandle FakeDriver::CurrentHandle()
{
    return t_thread.context != EGL_NO_CONTEXT ? ToWord(t_thread.context) + kHandleOffset : 0;
}

ProfilerProc FakeDriver::Installed(Entry entry, uint32_t variant) const
{
    return m_dispatch[ZyvDriver::IdOf(entry)][variant];
}

std::vector<Entry> FakeDriver::WrappedEntries(uint32_t variant) const
{
    std::vector<Entry> wrapped;
    for (const EntryInfo& info : kEntries)
    {
        ProfilerProc installed = Installed(info.entry, variant);
        // A removed function has a null original, so its slot counts as wrapped once anything is
        // installed there.
        if (installed != nullptr && installed != OwnFunction(info.entry, variant))
            wrapped.push_back(info.entry);
    }
    return wrapped;
}

std::vector<DriverCall> FakeDriver::Calls(const std::set<Entry>& only) const
{
    const std::lock_guard guard(m_mutex);
    std::vector<DriverCall> calls;
    for (const DriverCall& call : m_calls)
    {
        // An empty set means no filter, not an empty result.
        if (only.empty() || only.contains(call.entry))
            calls.push_back(call);
    }
    return calls;
}

std::vector<std::string> FakeDriver::CallNames(const std::set<Entry>& only) const
{
    std::vector<std::string> names;
    for (const DriverCall& call : Calls(only))
        names.push_back(NameOf(call.entry));
    return names;
}

void FakeDriver::ClearCalls()
{
    const std::lock_guard guard(m_mutex);
    m_calls.clear();
}

Word FakeDriver::Handle(Entry entry, uint32_t variant, std::span<const Word> words)
{
    // GLES functions get the context handle as their first word. It is recorded apart and cut off,
    // so handlers see only the function's own arguments.
    const ContextHandle handle = IsGles(entry) ? words.front() : 0;
    words = words.subspan(IsGles(entry) ? 1 : 0);

    // Held while the handler runs, which keeps handlers from overlapping. The mutex is recursive,
    // so a handler may itself call the driver.
    const std::lock_guard guard(g_driver->m_mutex);
    if (g_driver->m_recording)
    {
        const bool suspended = t_thread.stateA == 0 || t_thread.stateB == 0;
        // Recorded before the handler runs, so calls made inside the handler come later in the
        // record.
        g_driver->m_calls.push_back({entry, variant, handle, {words.begin(), words.end()}, suspended});
    }
    const auto handler = g_driver->m_handlers.find(entry);
    return handler != g_driver->m_handlers.end() ? handler->second(words) : 0;
}

}  // namespace ZyvTest
