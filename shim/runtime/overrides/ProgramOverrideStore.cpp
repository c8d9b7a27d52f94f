/*
 * Keeps the records of program names in a list that does not shrink: a record whose program is 0
 * is free and serves the next new name. Lookups try a cached pointer first and search the list
 * under recordsMutex when its names do not match. Releasing only switches overrides off and
 * reports them, while forgetting also frees the records.
 */
#include "shim/runtime/overrides/ProgramOverrideStore.h"

#include "shim/runtime/state/ShimLock.h"
#include "shim/runtime/transport/TokenSender.h"
#include "shim/runtime/utils/Immortal.h"

#include <ZyvProfiler/OsUtils.h>

namespace ZyvShim
{

using namespace ZyvStream;

namespace
{

// Needs recordsMutex. With both names 0, a cached pointer to this record no longer matches, so the
// next lookup searches again. The maps keep their content, which the counterpart functions do not
// reach while the record is inactive.
void MarkFree(ProgramOverrideRecord& record)
{
    record.active = false;
    record.formerOwner = nullptr;
    record.replacement = 0;
    record.program = 0;
}

ProgramOverrideRecord* AppendRecord(ProgramOverrideStore& store)
{
    std::unique_ptr<ProgramOverrideRecord> record(new (std::nothrow) ProgramOverrideRecord);
    // If the list cannot take the record, the unique_ptr still owns it and deletes it.
    return record && store.records.Append(record.get()) ? record.release() : nullptr;
}

ProgramOverrideRecord* FindOrCreateRecord(ProgramOverrideStore& store, GLuint program)
{
    const std::lock_guard lock(store.recordsMutex);
    ProgramOverrideRecord* unused = nullptr;
    for (ProgramOverrideRecord& record : store.records)
    {
        if (record.IsNamed(program))
            return &record;
        // A free record is only noted here, because the name may still turn up further on. Taking
        // it at once could give one program two records.
        if (unused == nullptr && record.program == 0)
            unused = &record;
    }

    ProgramOverrideRecord* const created = unused != nullptr ? unused : AppendRecord(store);
    if (created != nullptr)
        created->program = program;
    return created;
}

// A cache is one pointer, which is checked against the record's own names. So it cannot pair a name with
// another program's record, whichever threads share it and however the names are reused.
template <typename LookUp>
ProgramOverrideRecord* ThroughCache(ProgramRecordCache& cache, GLuint program, LookUp lookUp)
{
    // Free records, and those without a replacement, hold 0 as a name, so IsNamed would match 0 to
    // the wrong record.
    if (program == 0)
        return nullptr;
    ProgramOverrideRecord* record = cache.load(std::memory_order_acquire);
    if (record == nullptr || !record->IsNamed(program))
    {
        record = lookUp();
        // The release pairs with the acquire above: another thread that reads the pointer also
        // sees the record as constructed.
        cache.store(record, std::memory_order_release);
    }
    return record;
}

}  // namespace

ProgramOverrideStore& OpenProgramOverrideStore()
{
    static Immortal<ProgramOverrideStore> immortal;
    ProgramOverrideStore& store = immortal.value;
    store.sourceQueue.Clear();
    store.compileQueue.Clear();

    const std::lock_guard lock(store.recordsMutex);
    for (ProgramOverrideRecord& record : store.records)
        MarkFree(record);
    return store;
}

ProgramOverrideRecord* FindProgramOverride(ProgramOverrideStore& store, ProfilerThreadState* thread, GLuint program)
{
    // Without a thread, an empty local cache forces the full search.
    ProgramRecordCache none = nullptr;
    return ThroughCache(thread != nullptr ? thread->lookupRecord : none, program,
                        [&] { return FindOrCreateRecord(store, program); });
}

ProgramOverrideRecord* GetCurrentProgramOverride(ProgramOverrideStore& store, ProfilerThreadState& thread)
{
    const GLuint program = thread.currentProgram;
    // On a miss the thread's general cache is tried before the list. Looking up other programs
    // does not displace this one.
    return ThroughCache(thread.currentProgramRecord, program,
                        [&] { return FindProgramOverride(store, &thread, program); });
}

void ReleaseProgramOverrides(ProgramOverrideStore& store, GLuint program)
{
    const ShimLock shimLock;  // sending needs it, and it comes first
    const std::lock_guard lock(store.recordsMutex);
    for (ProgramOverrideRecord& record : store.records)
    {
        // The exchange comes last, so it touches matching records only, and a release is reported
        // once even if two callers ask for it.
        if ((program == 0 || record.IsNamed(program)) && record.active.exchange(false))
        {
            const OverrideReleased released = {.replacement = record.replacement};
            SendToken(kTokenOverrideReleased, VexoOsUtils::GetProcessID(), BytesOf(released));
        }
    }
}

void ForgetProgram(ProgramOverrideStore& store, GLuint program)
{
    // This comes first because MarkFree clears `active` and `replacement`, which the token needs.
    // It also locks recordsMutex itself, so it cannot be called under the lock below.
    ReleaseProgramOverrides(store, program);
    const std::lock_guard lock(store.recordsMutex);
    for (ProgramOverrideRecord& record : store.records)
    {
        // The loop goes on after a match, since a name can be one record's program and another's
        // replacement.
        if (record.IsNamed(program))
            MarkFree(record);
    }
}

}  // namespace ZyvShim
