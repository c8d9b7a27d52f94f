// A GL driver that needs no GL: it records every call, and a test can replace or remove any function.
#pragma once

#include <ZyvProfiler/DriverInterface.h>

#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace ZyvTest
{

using ZyvDriver::Entry;
using ZyvDriver::Word;

// The bits of an argument or a result, zero-extended.
template <typename T>
Word ToWord(T value)
{
    Word word = 0;
    std::memcpy(&word, &value, sizeof(T));  // NOLINT(bugprone-sizeof-expression): T may be a pointer
    return word;
}

template <typename T>
T FromWord(Word word)
{
    if constexpr (!std::is_void_v<T>)
    {
        T value;
        std::memcpy(&value, &word, sizeof(T));  // NOLINT(bugprone-sizeof-expression)
        return value;
    }
}

std::string NameOf(Entry entry);

// One call that reached the driver.
struct DriverCall
{
    Entry entry;
    uint32_t variant;
    ZyvDriver::ContextHandle handle;  // GLES only
    std::vector<Word> arguments;      // without the handle
    bool suspended;                   // state A or B was 0: the shim made the call for itself
};

// The shim's entry points, linked in or taken from the loaded library.
struct ShimFunctions
{
    decltype(&InitializeProfiler) initialize;
    decltype(&UpdateProfiler) update;
    decltype(&ShutdownProfiler) shutdown;
};

// Out of the box it has EGL contexts and the three thread states. Every other function returns 0.
// One may exist at a time. Any thread may call it.
class FakeDriver
{
public:
    static constexpr const char* kRenderer = "Velmar (TM) 650";

    explicit FakeDriver(const ShimFunctions& shim);
    ~FakeDriver();
    FakeDriver(const FakeDriver&) = delete;
    FakeDriver& operator=(const FakeDriver&) = delete;

    // ---- Setting up ----

    // Gives a function a body, which takes the function's own arguments (no context handle). Bodies run one at a time.
    template <Entry E, typename Body>
    void On(Body body)
    {
        SetHandler(E, Adapt(std::move(body), static_cast<ZyvDriver::ApiPrototype<E>*>(nullptr)));
    }

    void Returns(Entry entry, Word result);

    // Leaves the function's slot empty. Call it before Start.
    void Remove(Entry entry);

    // For long runs, whose calls nobody reads.
    void StopRecording();

    uint32_t Start(uint32_t level);
    void Stop();

    // ---- The application ----

    // Makes a call as the application does: through the dispatch of the current context's variant.
    template <Entry E, typename... Args>
    auto Call(Args... args)
    {
        auto* const function = reinterpret_cast<ZyvDriver::Prototype<E>*>(BeginCall(E));
        if constexpr (ZyvDriver::IsGles(E))
            return function(CurrentHandle(), args...);
        else
            return function(args...);
    }

    EGLContext CreateContext(EGLContext share = EGL_NO_CONTEXT, uint32_t variant = ZyvDriver::kPrimaryVariant);
    bool MakeCurrent(EGLContext context);
    void DestroyContext(EGLContext context);
    void Draw();
    void Swap();

    // The handle that the next context gets.
    void SetNextContext(EGLContext context);

    // ---- Looking ----

    // The driver's handle of this thread's current context, or 0.
    static ZyvDriver::ContextHandle CurrentHandle();

    ProfilerProc Installed(Entry entry, uint32_t variant = ZyvDriver::kPrimaryVariant) const;
    std::vector<Entry> WrappedEntries(uint32_t variant) const;

    // The calls since the record was last cleared, oldest first; all of them, or those of some functions.
    std::vector<DriverCall> Calls(const std::set<Entry>& only = {}) const;
    std::vector<std::string> CallNames(const std::set<Entry>& only) const;
    size_t Count(Entry entry) const { return Calls({entry}).size(); }
    void ClearCalls();

    // Where every function of the driver ends up.
    static Word Handle(Entry entry, uint32_t variant, std::span<const Word> words);

private:
    using Handler = std::function<Word(std::span<const Word>)>;
    static constexpr size_t kIdLimit = ZyvDriver::IdOf(std::end(ZyvDriver::kEntries)[-1].entry) + 1;

    template <typename Body, typename Result, typename... Args>
    static Handler Adapt(Body body, Result (*)(Args...))
    {
        return [body](std::span<const Word> words) mutable {
            return [&]<size_t... I>(std::index_sequence<I...>)->Word
            {
                if constexpr (std::is_void_v<Result>)
                    return body(FromWord<Args>(words[I])...), 0;
                else
                    return ToWord<Result>(body(FromWord<Args>(words[I])...));
            }
            (std::index_sequence_for<Args...>());
        };
    }

    void SetHandler(Entry entry, Handler handler);
    void AddEglBehaviour();
    void AddServiceBehaviour();
    ProfilerProc BeginCall(Entry entry);
    ProfilerProc OwnFunction(Entry entry, uint32_t variant) const;

    const ShimFunctions m_shim;
    bool m_started = false;
    std::set<Entry> m_removed;
    std::vector<std::array<std::atomic<ProfilerProc>, 2>> m_dispatch{kIdLimit};  // by id, then by variant
    std::atomic<uint32_t> m_selectedVariant = ZyvDriver::kPrimaryVariant;

    mutable std::recursive_mutex m_mutex;  // guards the rest; nests in the shim lock
    bool m_recording = true;
    std::vector<DriverCall> m_calls;
    std::map<Entry, Handler> m_handlers;
    std::map<EGLContext, uint32_t> m_variantOfContext;
    uintptr_t m_nextContext = 0x7A00001000;  // wider than a context id
};

// The one display, and two surfaces that answer eglQuerySurface as their kinds do.
inline const EGLDisplay kDisplay = FromWord<EGLDisplay>(0xD15);
inline const EGLSurface kWindow = FromWord<EGLSurface>(0x5001);
inline const EGLSurface kPbuffer = FromWord<EGLSurface>(0x5002);

inline uint32_t IdOf(EGLContext context)
{
    return static_cast<uint32_t>(ToWord(context));
}

}  // namespace ZyvTest
