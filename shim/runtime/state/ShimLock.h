#pragma once

#include "shim/runtime/utils/ShimSyncObject.h"

#include <mutex>

namespace ZyvShim
{

// The shim lock and the shim semaphore. The lock guards ProfilerShimState, the context and monitor records,
// the server record and every send. The scope lock and the monitors' locks nest inside it.
//
// It outlasts ShutdownProfiler, so that a thread which ends later can still learn that the records are gone.
ShimSyncObject& ShimSync();

class ShimLock : public std::lock_guard<ShimSyncObject>
{
public:
    ShimLock() : lock_guard(ShimSync()) {}
};

inline constexpr std::chrono::nanoseconds kPause = std::chrono::milliseconds(250);

// Waits for kPause or `limit`, whichever is less, unless the shim semaphore is posted. The caller must not hold the
// shim lock.
void Pause(std::chrono::nanoseconds limit = kPause);

}  // namespace ZyvShim
