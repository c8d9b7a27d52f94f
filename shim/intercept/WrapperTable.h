// The wrapper of each entry point of DriverEntries.def. Each family's file adds those of its rows.
#pragma once

#include "shim/intercept/Forward.h"

namespace ZyvShim
{

using ZyvDriver::Family;

class WrapperTable
{
public:
    template <Entry E>
    void Set(WrapperPrototype<E>* wrapper)
    {
        m_wrappers[kSlotOf<E>] = reinterpret_cast<ProfilerProc>(wrapper);
    }

    ProfilerProc Get(Entry entry) const { return m_wrappers[DriverIdToSlot(entry)]; }

private:
    std::array<ProfilerProc, kSlotCount> m_wrappers = {};
};

// Calls `visit.operator()<E>()` for every entry point of the family.
template <Family F, typename Visit>
void ForEachEntryOf(Visit visit)
{
#define ZYV_ENTRY(id, name, family, skipValue) \
    if constexpr (Family::family == F)         \
        visit.template operator()<Entry::name>();
#define ZYV_UNNAMED_ENTRY(id, result, words, floats, family, skipValue) ZYV_ENTRY(id, unnamed##id, family, skipValue)
#include <ZyvProfiler/DriverEntries.def>
}

void AddPlainWrappers(WrapperTable& table);
void AddDelimiterWrappers(WrapperTable& table);
void AddContextWrappers(WrapperTable& table);
void AddDrawWrappers(WrapperTable& table);
void AddStateWrappers(WrapperTable& table);
void AddProgramWrappers(WrapperTable& table);

}  // namespace ZyvShim
