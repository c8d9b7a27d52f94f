/*
 * Keeps the trace state and the metric list of the process behind one lock, so that adding or
 * removing a metric tests the state and changes the list in one step.
 */
#include "shim/runtime/capture/ScopeApiState.h"

#include "shim/runtime/utils/Immortal.h"

#include <algorithm>
#include <mutex>

namespace ZyvShim
{

TraceState ScopeApiState::State()
{
    const std::lock_guard guard(lock);
    return state;
}

void ScopeApiState::SetState(TraceState newState)
{
    const std::lock_guard guard(lock);
    state = newState;
}

ScopeApiState& GetScopeApiState()
{
    static Immortal<ScopeApiState> api;
    return api.value;
}

void AddScopeMetric(ScopeApiState& api, const ScopeMetricEntry& metric)
{
    const std::lock_guard guard(api.lock);
    // Id and value both have to agree for a duplicate, so {5, 1} and {5, 0} can stand side by
    // side.
    if (api.state == TraceState::Idle && std::ranges::count(api.metrics, metric) == 0)
        api.metrics.push_back(metric);
}

void RemoveScopeMetric(ScopeApiState& api, const ScopeMetricEntry& metric)
{
    const std::lock_guard guard(api.lock);
    if (api.state == TraceState::Idle)
        std::erase(api.metrics, metric);
}

}  // namespace ZyvShim
