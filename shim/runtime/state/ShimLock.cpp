/*
 * Builds the process's one lock and semaphore on first use, and caps each pause at 250 ms.
 */
#include "shim/runtime/state/ShimLock.h"

#include <algorithm>

namespace ZyvShim
{

ShimSyncObject& ShimSync()
{
    static_assert(std::is_trivially_destructible_v<ShimSyncObject>);
    static ShimSyncObject sync("Zyv3D Profiler Shim");
    return sync;
}

void Pause(std::chrono::nanoseconds limit)
{
    ShimSync().TimedWait(std::min(limit, kPause));
}

}  // namespace ZyvShim
