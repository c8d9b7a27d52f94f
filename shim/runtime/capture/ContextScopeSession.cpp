/*
 * Runs a context's scope session by moving buffer ids around a cycle. An id waits in freeBuffers,
 * goes to the back of queuedBuffers when the driver accepts it, and returns to freeBuffers after
 * ReadFinishedBuffer has dealt with it. Starting resets and configures the driver, allocates ids
 * and queues the first; stopping releases the ids of both lists. The session state decides whether
 * a buffer may be queued at all.
 */
#include "shim/runtime/capture/ContextScopeSession.h"

#include "shim/runtime/driver/DriverEntryTable.h"

#include <mutex>
#include <utility>

namespace ZyvShim
{

namespace
{

using ZyvDriver::kScopeSuccess;
constexpr uint32_t kInitialBufferCount = 7;

// The list must not be empty; both callers check or refill it first.
uint32_t TakeFirst(std::vector<uint32_t>& buffers)
{
    const uint32_t id = buffers.front();
    buffers.erase(buffers.begin());
    return id;
}

void ReleaseBuffer(uint32_t id)
{
    CallDriver<Entry::kDrvScopeReleaseBuffer>(1U, &id);
}

void ReleaseFreeBuffers(ContextScopeState& scope)
{
    for (const uint32_t id : std::exchange(scope.freeBuffers, {}))
        ReleaseBuffer(id);
}

bool AllocateScopeBuffers(ContextScopeState& scope, uint32_t count)
{
    std::vector<uint32_t> ids(count);
    if (!DriverOffers<Entry::kDrvScopeAllocBuffers>() ||
        CallDriver<Entry::kDrvScopeAllocBuffers>(count, ids.data()) != kScopeSuccess)
        return false;
    // Reached after a successful call alone, so a failed allocation adds no ids to the list.
    scope.freeBuffers.insert(scope.freeBuffers.begin(), ids.begin(), ids.end());
    return true;
}

bool ConfigureSession(ScopeApiState& api)
{
    std::vector<uint32_t> metricIds;
    std::vector<uint32_t> values;
    {
        // The guard covers just the copying, so the driver is called without api.lock held.
        const std::lock_guard guard(api.lock);
        if (api.state != TraceState::Running || api.metrics.empty())
            return false;
        for (const ScopeMetricEntry& metric : api.metrics)
        {
            metricIds.push_back(metric.metricId);
            values.push_back(metric.value);
        }
    }
    return CallDriver<Entry::kDrvScopeConfigure>(api.scopeMode, static_cast<uint32_t>(metricIds.size()),
                                                 metricIds.data(), values.data()) == kScopeSuccess;
}

}  // namespace

void StartContextScope(ContextScopeState& scope, ScopeApiState& api)
{
    // Ids still queued from the running session are released before a new set is allocated.
    if (scope.state == SessionState::Running)
        StopContextScope(scope);

    scope.state = SessionState::Starting;
    if (CallDriver<Entry::kDrvScopeReset>() == kScopeSuccess && ConfigureSession(api) &&
        AllocateScopeBuffers(scope, kInitialBufferCount))
    {
        scope.chunkSequence = 0;
        // Has to be set before QueueScopeBuffer, which refuses any other state. On success one of
        // the 7 buffers is queued and 6 stay free.
        scope.state = SessionState::Running;
        if (QueueScopeBuffer(scope))
            return;
    }
    scope.state = SessionState::Idle;
    ReleaseFreeBuffers(scope);
}

void StopContextScope(ContextScopeState& scope)
{
    scope.state = SessionState::Stopping;
    for (const uint32_t id : std::exchange(scope.queuedBuffers, {}))
    {
        CallDriver<Entry::kDrvScopeSync>();
        ReleaseBuffer(id);
    }
    ReleaseFreeBuffers(scope);
    CallDriver<Entry::kDrvScopeReset>();
    scope.state = SessionState::Stopped;
}

bool QueueScopeBuffer(ContextScopeState& scope)
{
    // An empty free list is topped up by one, so the number of buffers grows when the driver holds
    // them all.
    if (scope.state != SessionState::Running || (scope.freeBuffers.empty() && !AllocateScopeBuffers(scope, 1)))
        return false;

    const uint32_t id = TakeFirst(scope.freeBuffers);
    if (CallDriver<Entry::kDrvScopeQueueBuffer>(id) != kScopeSuccess)
    {
        // The refused id is in neither list now, so nothing else would give it back.
        ReleaseBuffer(id);
        return false;
    }
    scope.queuedBuffers.push_back(id);
    return true;
}

ZyvStream::Bytes ReadFinishedBuffer(ContextScopeState& scope, HeapBlock& storage)
{
    uint32_t finished = 0;
    // Looks at the oldest buffer alone: one that finishes out of turn waits, and data comes out in
    // queueing order.
    if (scope.queuedBuffers.empty() ||
        CallDriver<Entry::kDrvScopeBufferStatus>(scope.queuedBuffers.front(), &finished) != kScopeSuccess ||
        finished == 0)
        return {};

    const uint32_t id = TakeFirst(scope.queuedBuffers);
    uint32_t size = 0;
    uint32_t copied = 0;
    // Any break in this chain gives an empty result, including a short copy, such as 4000 bytes of
    // a reported 4096.
    const bool read =
        CallDriver<Entry::kDrvScopeBufferSize>(id, &size) == kScopeSuccess && size != 0 && storage.Reserve(size) &&
        CallDriver<Entry::kDrvScopeReadBuffer>(id, size, storage.Data(), &copied) == kScopeSuccess && copied == size;
    // The buffer is reused even after a failed read, and its data is then given up.
    scope.freeBuffers.push_back(id);
    return read ? ZyvStream::Bytes(storage.Data(), size) : ZyvStream::Bytes();
}

}  // namespace ZyvShim
