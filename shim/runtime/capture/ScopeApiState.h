#pragma once

#include "shim/runtime/utils/ShimSyncObject.h"

#include <cstdint>
#include <vector>

namespace ZyvShim
{

struct ScopeMetricEntry
{
    uint32_t metricId;
    uint32_t value;

    bool operator==(const ScopeMetricEntry&) const = default;
};

enum class TraceState : uint32_t
{
    Idle,
    Running,
    Stopping,
};

// The GPU scope trace of the process, which lasts as long as the process does.
struct ScopeApiState
{
    // The scope lock. It guards `metrics` and `state`, and nests in the shim lock.
    ShimSyncObject lock{"Zyv3D Profiler Shim Scope API State Lock"};
    std::vector<ScopeMetricEntry> metrics;
    TraceState state = TraceState::Idle;

    // Guarded by the shim lock.
    uint32_t scopeMode = 0;
    bool syncOffered = false;  // the driver has kDrvScopeSync and asks for its buffers itself

    TraceState State();
    void SetState(TraceState newState);
};

ScopeApiState& GetScopeApiState();

// The metrics of a trace are fixed from its start to its confirmed stop: meanwhile these do nothing.
void AddScopeMetric(ScopeApiState& api, const ScopeMetricEntry& metric);
void RemoveScopeMetric(ScopeApiState& api, const ScopeMetricEntry& metric);

}  // namespace ZyvShim
