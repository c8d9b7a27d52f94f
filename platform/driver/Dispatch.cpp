#include "platform/driver/Dispatch.h"

#include "platform/driver/Driver.h"
#include "platform/driver/OwnEntries.h"
#include "platform/driver/Services.h"
#include "platform/driver/ShimLoader.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <string_view>

namespace ZyvDriver::Workstation
{

namespace
{

constexpr size_t kVariantCount = 2;
constexpr size_t kIdLimit = IdOf(std::end(kEntries)[-1].entry) + 1;

// Stands for the application's call while UpdateProfiler runs. It is no id, so whatever the shim calls from there
// counts as the shim's own.
constexpr Entry kShimUpdate{UINT32_MAX};

// What the shim has installed, by variant and id. Null stands for the driver's own function.
constinit std::array<std::array<std::atomic<ProfilerProc>, kIdLimit>, kVariantCount> installed{};
constinit std::atomic<uint32_t> selectedVariant = kPrimaryVariant;

// The span of one call of the application.
class ApplicationCall
{
public:
    ApplicationCall(ThreadState& thread, Entry entry)
        : m_thread(thread), m_outer(std::exchange(thread.applicationCall, entry))
    {
    }
    ~ApplicationCall()
    {
        m_thread.applicationCall = m_outer;
        m_thread.hasEglCallSucceeded = false;
    }
    ApplicationCall(const ApplicationCall&) = delete;
    ApplicationCall& operator=(const ApplicationCall&) = delete;

private:
    ThreadState& m_thread;
    Entry m_outer;
};

// The shim collects scope data before it forwards a delimiter call. The context hears of the usual ones ahead of
// it, so that a frame goes out in the very call that ends it, and not whenever the next one comes.
constexpr std::optional<ZyvStream::FrameKind> FrameKindOf(Entry entry)
{
    switch (entry)
    {
    case Entry::eglSwapBuffers: return ZyvStream::kFrameKindSwapBuffers;
    case Entry::glFinish: return ZyvStream::kFrameKindFinish;
    case Entry::glFlush: return ZyvStream::kFrameKindFlush;
    default: return std::nullopt;
    }
}

void PrepareEglCall(ThreadState& thread, Entry entry)
{
    const ApplicationCall update(thread, kShimUpdate);
    UpdateShim(entry);
}

template <Entry E, typename = ApiPrototype<E>>
struct DispatchingEntry;

template <Entry E, typename Result, typename... Args>
struct DispatchingEntry<E, Result(Args...)>
{
    static Result Call(Args... args)
    {
        ThreadState& thread = CurrentThread();
        if (!thread.isKnown) [[unlikely]]
            AdmitThread(thread);
        if (thread.suspendingCapture != 0) [[unlikely]]
            ResumeAfterCapture(thread);
        if (constexpr auto kKind = FrameKindOf(E); kKind && thread.context != nullptr)
            thread.context->OnCallAhead(*kKind);
        if constexpr (IsEgl(E))
            PrepareEglCall(thread, E);

        const ApplicationCall call(thread, E);
        const ProfilerProc wrapper = installed[thread.variant][IdOf(E)].load(std::memory_order_acquire);
        Prototype<E>* const function = wrapper != nullptr ? reinterpret_cast<Prototype<E>*>(wrapper) : kOwnEntry<E>;
        if constexpr (IsEgl(E))
            return function(args...);
        else
            return function(thread.Handle(), args...);
    }
};

struct NamedEntry
{
    Entry entry;
    std::string_view name;
    ProfilerProc dispatching;
    ProfilerProc own;
};

// An extension's suffixed name is its function's, as in any driver: a wrapper installed under the id takes the
// calls made under either name.
const NamedEntry kNamedEntries[] = {
#define ZYV_NAMED_ENTRY(name, text)                                                           \
    {Entry::name, text, reinterpret_cast<ProfilerProc>(&DispatchingEntry<Entry::name>::Call), \
     reinterpret_cast<ProfilerProc>(kOwnEntry<Entry::name>)},
#define ZYV_ENTRY(id, name, family, skipValue) ZYV_NAMED_ENTRY(name, #name)
#define ZYV_UNNAMED_ENTRY(...)
#define ZYV_SUFFIXED_NAME(name, suffix) ZYV_NAMED_ENTRY(name, #name #suffix)
#include <ZyvProfiler/DriverEntries.def>
#undef ZYV_NAMED_ENTRY
};

template <typename Key>
const NamedEntry* FindNamedEntry(Key NamedEntry::*field, Key key)
{
    const NamedEntry* found = std::find_if(std::begin(kNamedEntries), std::end(kNamedEntries),
                                           [&](const NamedEntry& row) { return row.*field == key; });
    return found != std::end(kNamedEntries) ? found : nullptr;
}

}  // namespace

void SelectVariant(uint32_t variant)
{
    selectedVariant = variant == kPrimaryVariant ? kPrimaryVariant : kSecondaryVariant;
}

void RestoreOwnEntries()
{
    for (auto& variant : installed)
    {
        for (const NamedEntry& row : kNamedEntries)
            variant[IdOf(row.entry)] = nullptr;
    }
}

}  // namespace ZyvDriver::Workstation

using namespace ZyvDriver;
using namespace ZyvDriver::Workstation;

ProfilerProc ZyvDriverFindFunction(const char* name)
{
    if (name == nullptr)
        return nullptr;
    const NamedEntry* row = FindNamedEntry(&NamedEntry::name, std::string_view(name));
    return row != nullptr ? row->dispatching : FindSystemFunction(name);
}

ProfilerProc ZyvDriverGetEntry(uint32_t id)
{
    const NamedEntry* row = FindNamedEntry(&NamedEntry::entry, Entry{id});
    return row != nullptr ? row->own : FindService(Entry{id});
}

void ZyvDriverSetEntry(uint32_t id, ProfilerProc function)
{
    if (id < kIdLimit)
        installed[selectedVariant][id].store(function, std::memory_order_release);
}
