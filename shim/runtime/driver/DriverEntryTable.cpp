/*
 * Looks up the driver's functions for both dispatch variants and pins the slot layout at compile
 * time.
 */
#include "shim/runtime/driver/DriverEntryTable.h"

namespace ZyvShim
{

static_assert(kSlotCount == 604);
static_assert(kSlotOf<Entry::kDrvScopeDelimiter> == 41 && kSlotOf<Entry::eglGetError> == 42);
static_assert(kSlotOf<Entry::glActiveTexture> == 110 && kSlotOf<Entry::unnamed0x2200> == 520);
static_assert(kSlotOf<Entry::unnamed0x2238> == 575);

namespace
{

// Walks the two lists in the order that DriverIdToSlot assumes.
void Fill(DriverEntryTable& table, ProfilerGetEntry getEntry)
{
    size_t slot = 0;
    for (const Entry service : ZyvDriver::kServices)
        table.slots[slot++] = getEntry(IdOf(service));
    for (const ZyvDriver::EntryInfo& info : ZyvDriver::kEntries)
        table.slots[slot++] = getEntry(IdOf(info.entry));
}

}  // namespace

void FillDriverTables(ProfilerGetEntry getEntry)
{
    Fill(PrimaryDriverTable, getEntry);
    // Goes through the primary table, which must be filled by now. The primary variant is selected
    // again at the end.
    CallDriver<Entry::kDrvSelectVariant>(ZyvDriver::kSecondaryVariant);
    Fill(SecondaryDriverTable, getEntry);
    CallDriver<Entry::kDrvSelectVariant>(ZyvDriver::kPrimaryVariant);
}

}  // namespace ZyvShim
