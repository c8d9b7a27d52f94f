/*
 * Builds one table of wrappers, indexed by entry slot, on the first lookup and answers later
 * lookups from it; an entry that no family filled yields null.
 */
#include "shim/intercept/WrapperTable.h"

#include "shim/runtime/state/Hooks.h"

namespace ZyvShim
{

namespace
{

WrapperTable MakeWrapperTable()
{
    WrapperTable table;
    AddPlainWrappers(table);
    AddDelimiterWrappers(table);
    AddContextWrappers(table);
    AddDrawWrappers(table);
    AddStateWrappers(table);
    AddProgramWrappers(table);
    return table;
}

}  // namespace

ProfilerProc WrapperOf(Entry entry)
{
    static const WrapperTable table = MakeWrapperTable();
    return table.Get(entry);
}

}  // namespace ZyvShim
