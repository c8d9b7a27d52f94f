// What each GLES function does on a context. Those not named here are the system's.
#pragma once

#include "platform/driver/Context.h"
#include "platform/driver/System.h"

#include <algorithm>
#include <optional>
#include <tuple>

namespace ZyvDriver::Workstation
{

template <typename... Entries>
constexpr bool IsOneOf(Entry entry, Entries... entries)
{
    return ((entry == entries) || ...);
}

// Named entries are tested before the family, so an instanced draw counts as InstancedDraw
// whatever family its row has. An empty result means that the call is not accounted as work, and
// Observe goes on to its other cases.
constexpr std::optional<Work> WorkOf(Entry entry)
{
    if (IsOneOf(entry, Entry::glClear, Entry::glClearBufferiv, Entry::glClearBufferuiv, Entry::glClearBufferfv,
                Entry::glClearBufferfi))
        return Work::Clear;
    if (entry == Entry::glBlitFramebuffer)
        return Work::Blit;
    if (IsOneOf(entry, Entry::glDrawArraysInstanced, Entry::glDrawElementsInstanced,
                Entry::glDrawElementsInstancedBaseVertex))
        return Work::InstancedDraw;

    // Observe evaluates this at compile time, so an entry without a row in kEntries stops the
    // build instead of reading past the table.
    switch (
        std::find_if(kEntries, std::end(kEntries), [=](const EntryInfo& row) { return row.entry == entry; })->family)
    {
    case Family::ArrayDraw:
    case Family::ElementDraw: return Work::Draw;
    case Family::Dispatch: return Work::Dispatch;
    default: return std::nullopt;
    }
}

// Calls that hand the work so far to the renderer, or wait for it.
constexpr bool Synchronizes(Entry entry)
{
    return IsOneOf(entry, Entry::glFlush, Entry::glFinish, Entry::glClientWaitSync, Entry::glWaitSync,
                   Entry::glReadPixels);
}

// Calls that may leave other images behind the same framebuffer name.
constexpr bool ChangesAttachments(Entry entry)
{
    return IsOneOf(entry, Entry::glFramebufferRenderbuffer, Entry::glFramebufferTexture2D,
                   Entry::glFramebufferTextureLayer);
}

// The numbers of an indirect draw lie in a buffer, so its vertices are not counted.
template <Entry E, typename... Args>
uint64_t VertexCount(Args... args)
{
    // Multiplies the arguments at the given positions, counted from 0. A negative number counts as
    // 0, and the product is taken in 64 bits. For example, glDrawArraysInstanced with 36 vertices
    // and 10 instances reads positions 2 and 3 and gives 360.
    [[maybe_unused]] const auto count = [&]<size_t... Positions>(std::index_sequence<Positions...>)
    {
        return (static_cast<uint64_t>(std::max(std::get<Positions>(std::tuple(args...)), 0)) * ...);
    };

    if constexpr (E == Entry::glDrawArrays)
        return count(std::index_sequence<2>());
    else if constexpr (E == Entry::glDrawArraysInstanced)
        return count(std::index_sequence<2, 3>());
    else if constexpr (IsOneOf(E, Entry::glDrawElements, Entry::glDrawElementsBaseVertex))
        return count(std::index_sequence<1>());
    else if constexpr (IsOneOf(E, Entry::glDrawElementsInstanced, Entry::glDrawElementsInstancedBaseVertex))
        return count(std::index_sequence<1, 4>());
    else if constexpr (IsOneOf(E, Entry::glDrawRangeElements, Entry::glDrawRangeElementsBaseVertex))
        return count(std::index_sequence<3>());
    else
        return 0;
}

// A call of the application that the system runs, while the driver looks on.
template <Entry E, typename... Args>
auto Observe(Context& context, Args... args)
{
    // Holds the arguments by reference, so it must be run before Observe returns.
    const auto run = [&] { return CallSystem<E>(args...); };
    if constexpr (WorkOf(E).has_value())
    {
        context.Render(*WorkOf(E), VertexCount<E>(args...), run);
    }
    else if constexpr (Synchronizes(E))
    {
        return context.Synchronize(run);
    }
    else if constexpr (ChangesAttachments(E))
    {
        // The pass has to end while the old images are still attached; after the call the
        // framebuffer's name no longer tells them from the new ones.
        context.EndPass();
        run();
    }
    else if constexpr (IsOneOf(E, Entry::glBindFramebuffer, Entry::glDeleteFramebuffers))
    {
        // The context is told only after the call, when the new binding is in force. Deleting
        // belongs here too, because deleting the bound framebuffer puts framebuffer 0 in its
        // place.
        run();
        context.OnFramebufferBound();
    }
    else
    {
        return run();
    }
}

// The member of the context, or of its monitors, that takes the place of a system function.
template <Entry>
inline constexpr std::nullptr_t kReplacement = nullptr;

#define ZYV_REPLACE(name, member) \
    template <>                   \
    inline constexpr auto kReplacement<Entry::name> = (member);
ZYV_REPLACE(glGetError, &Context::TakeError)
ZYV_REPLACE(glEnable, &Context::Enable)
ZYV_REPLACE(glDisable, &Context::Disable)
ZYV_REPLACE(glIsEnabled, &Context::IsEnabled)
ZYV_REPLACE(glInsertEventMarkerEXT, &Context::InsertEventMarker)
ZYV_REPLACE(glGetPerfMonitorGroupsAMD, &PerfMonitors::GetGroups)
ZYV_REPLACE(glGetPerfMonitorCountersAMD, &PerfMonitors::GetCounters)
ZYV_REPLACE(glGetPerfMonitorGroupStringAMD, &PerfMonitors::GetGroupString)
ZYV_REPLACE(glGetPerfMonitorCounterStringAMD, &PerfMonitors::GetCounterString)
ZYV_REPLACE(glGetPerfMonitorCounterInfoAMD, &PerfMonitors::GetCounterInfo)
ZYV_REPLACE(glGenPerfMonitorsAMD, &PerfMonitors::Generate)
ZYV_REPLACE(glDeletePerfMonitorsAMD, &PerfMonitors::Delete)
ZYV_REPLACE(glSelectPerfMonitorCountersAMD, &PerfMonitors::Select)
ZYV_REPLACE(glBeginPerfMonitorAMD, &PerfMonitors::Begin)
ZYV_REPLACE(glEndPerfMonitorAMD, &PerfMonitors::End)
ZYV_REPLACE(glGetPerfMonitorCounterDataAMD, &PerfMonitors::GetCounterData)
#undef ZYV_REPLACE

template <Entry E, typename... Args>
auto RunGles(Context& context, Args... args)
{
    using Replacement = decltype(kReplacement<E>);
    // The replacement's type decides the path. A Context member gives the call's own result, while
    // a PerfMonitors member gives a GL error, which is handed to the context to raise. Both run
    // whether or not the thread is recorded.
    if constexpr (std::is_invocable_v<Replacement, Context&, Args...>)
        return (context.*kReplacement<E>)(args...);
    else if constexpr (std::is_invocable_v<Replacement, PerfMonitors&, Args...>)
        return context.RaiseError((context.Monitors().*kReplacement<E>)(args...));
    else
    {
        // A replacement whose parameters differ from the prototype fits neither case above, and
        // without this check the call would quietly go to the system.
        static_assert(std::is_null_pointer_v<Replacement>, "the replacement does not fit the prototype");
        return CurrentThread().IsRecorded() ? Observe<E>(context, args...) : CallSystem<E>(args...);
    }
}

}  // namespace ZyvDriver::Workstation
