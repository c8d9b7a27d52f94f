#include "shim/runtime/state/Hooks.h"

#include "shim/runtime/state/ShimLock.h"

namespace ZyvShim
{

namespace
{

using ZyvDriver::EntryInfo;
using ZyvDriver::Family;

enum HookGroup : uint32_t
{
    kLinkHooks = 1,
    kProgramHooks = 2,
    kDrawHooks = 4,
    kDelimiterHooks = 8,
    kAllHooks = 16,
};

// From this level on, only the groups that are needed are installed.
constexpr uint32_t kSelectiveLevel = 3;

bool IsProgramHook(const EntryInfo& info)
{
    switch (info.family)
    {
    case Family::Program:
    case Family::ProgramUniform: return true;
    case Family::Uniform: return info.entry < Entry::glUniform1ui || info.entry > Entry::glUniform4uiv;
    default: return info.entry >= Entry::glBindProgramPipeline && info.entry <= Entry::glGenProgramPipelines;
    }
}

bool IsInGroup(const EntryInfo& info, HookGroup group)
{
    switch (group)
    {
    case kLinkHooks: return info.entry == Entry::glLinkProgram;
    case kProgramHooks: return IsProgramHook(info);
    case kDrawHooks:
        return info.family == Family::ArrayDraw || info.family == Family::ElementDraw ||
               info.family == Family::Dispatch || info.entry == Entry::glDrawBuffers;
    case kDelimiterHooks: return info.family == Family::Delimiter || info.family == Family::ContextLifecycle;
    case kAllHooks: return true;
    }
    return false;
}

uint32_t ChooseHooks(const ProfilerShimState& state)
{
    if (state.level < kSelectiveLevel || state.hostOverride)
        return kAllHooks;

    uint32_t groups = 0;
    if (state.stdDelim)
        groups |= kDelimiterHooks;
    if (state.drawcallDelim || state.captureOn)
        groups |= kDrawHooks;
    if (state.progOverrides)
        groups |= state.overridesReceived ? kLinkHooks | kProgramHooks : kLinkHooks;
    return groups;
}

// `functionFor` is given an entry and the driver's functions of the variant that is being set.
template <typename FunctionFor>
void SetEntries(ProfilerSetEntry setEntry, HookGroup group, FunctionFor functionFor)
{
    for (const auto& [variant, table] : {std::pair(ZyvDriver::kPrimaryVariant, &PrimaryDriverTable),
                                         std::pair(ZyvDriver::kSecondaryVariant, &SecondaryDriverTable)})
    {
        CallDriver<Entry::kDrvSelectVariant>(variant);
        for (const EntryInfo& info : ZyvDriver::kEntries)
        {
            if (IsInGroup(info, group))
                setEntry(IdOf(info.entry), functionFor(info.entry, *table));
        }
    }
    CallDriver<Entry::kDrvSelectVariant>(ZyvDriver::kPrimaryVariant);
}

void InstallWrappers(ProfilerSetEntry setEntry, HookGroup group)
{
    SetEntries(setEntry, group, [](Entry entry, const DriverEntryTable&) { return WrapperOf(entry); });
}

void InstallAllWrappers(ProfilerSetEntry setEntry)
{
    InstallWrappers(setEntry, kAllHooks);
}

void RestoreDriverEntries(ProfilerSetEntry setEntry)
{
    SetEntries(setEntry, kAllHooks,
               [](Entry entry, const DriverEntryTable& table) { return table.slots[DriverIdToSlot(entry)].Get(); });
}

void InstallOnly(ProfilerSetEntry setEntry, uint32_t groups)
{
    RestoreDriverEntries(setEntry);
    for (const HookGroup group : {kDelimiterHooks, kDrawHooks, kLinkHooks, kProgramHooks})
    {
        if ((groups & group) != 0)
            InstallWrappers(setEntry, group);
    }
}

// The kinds of call that the wrappers of these groups count.
uint32_t CountedFrameKinds(uint32_t groups)
{
    uint32_t kinds = 0;
    if ((groups & (kAllHooks | kDelimiterHooks)) != 0)
        kinds |= kAllFrameKinds & ~ZyvStream::kFrameKindDraw;
    if ((groups & (kAllHooks | kDrawHooks)) != 0)
        kinds |= ZyvStream::kFrameKindDraw;
    return kinds;
}

// At level 3 the draws of a snapshot are counted, and those of the frames around it are not: against a second's
// swaps, a few draws would pass for the rarest call that recurs, and so for the end of every frame. The choice weighs
// a kind only where both report periods counted it throughout. The current period becomes the previous one at the
// next report, so marking it alone keeps the kind out until two whole periods have counted it.
void NoteCountingChange(const ProfilerShimState& state, uint32_t before, uint32_t after)
{
    const uint32_t changed = CountedFrameKinds(before) ^ CountedFrameKinds(after);
    for (const ContextReference& context : state.contexts)
        context->activity.steadilyCountedKinds &= ~changed;
}

}  // namespace

bool AllWrappersInstalled(const ProfilerShimState& state)
{
    return state.installedHooks == kAllHooks;
}

void InstallHooks(ProfilerShimState& state, Tables tables)
{
    const ShimLock lock;
    state.rehookPending = false;
    if (state.level == 0 || state.getEntry == nullptr || state.setEntry == nullptr)
        return;

    const uint32_t groups = ChooseHooks(state);
    if (tables == Tables::Fill)
        FillDriverTables(state.getEntry);
    else if (groups == state.installedHooks)
        return;

    NoteCountingChange(state, state.installedHooks, groups);
    state.installedHooks = groups;
    if (groups == kAllHooks)
        InstallAllWrappers(state.setEntry);
    else
        InstallOnly(state.setEntry, groups);
    CallDriver<Entry::kDrvHooksChanged>();
}

}  // namespace ZyvShim
