// The host's queued program requests, and the records of the programs that the shim has looked up.
#pragma once

#include "shim/runtime/overrides/ProgramOverrideRecord.h"
#include "shim/runtime/overrides/ShimPooledList.h"
#include "shim/runtime/state/ProfilerThreadState.h"

namespace ZyvShim
{

struct ProgramOverrideStore
{
    // Whole tokens, oldest first. Guarded by the shim lock.
    ShimByteBuffer sourceQueue;   // kTokenOverrideRequest
    ShimByteBuffer compileQueue;  // kTokenCompileCheck

    // Guards the list, not the records. It nests inside the shim lock.
    std::mutex recordsMutex;
    ShimPooledList<ProgramOverrideRecord> records;
};

// The store of the process, emptied of what an earlier run of the shim left. Neither it nor a record is ever
// freed, so a thread's caches cannot dangle.
ProgramOverrideStore& OpenProgramOverrideStore();

// The record of a program or of its replacement, created when there is none. Null for 0, and when out of
// memory. The thread's last lookup is answered again without a lock.
ProgramOverrideRecord* FindProgramOverride(ProgramOverrideStore& store, ProfilerThreadState* thread, GLuint program);

// The record of the thread's `currentProgram`, from a cache of its own.
ProgramOverrideRecord* GetCurrentProgramOverride(ProgramOverrideStore& store, ProfilerThreadState& thread);

// Switches off the active override of a program, or with 0 all of them, and tells the host.
void ReleaseProgramOverrides(ProgramOverrideStore& store, GLuint program);

// For a name that GL has given out anew: whatever was known under it was of a program that is gone.
void ForgetProgram(ProgramOverrideStore& store, GLuint program);

}  // namespace ZyvShim
