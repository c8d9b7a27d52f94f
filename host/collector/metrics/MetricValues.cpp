// Keeping the latest value that a shim has sampled for each counter and metric.
#include "host/collector/metrics/MetricAPI.h"

namespace ZyvProfiler
{
namespace
{

constexpr double kMicrosecondsPerSecond = 1e6;

// The slots of one context, or null.
template <typename Store>
auto* FindSlots(Store& store, uint32_t pid, uint64_t context)
{
    using Slots = typename Store::mapped_type::mapped_type;
    // Uses find rather than the index operator so that a lookup adds nothing. IsContextPrepared
    // takes the mere presence of an entry as its answer, and an entry added by a read would keep
    // PrepareContext from filling it.
    const auto process = store.find(pid);
    if (process == store.end())
        return static_cast<Slots*>(nullptr);
    const auto slots = process->second.find(context);
    return slots == process->second.end() ? nullptr : &slots->second;
}

// Returns a copy, so the caller can use the result after the lock is released.
template <typename Slots>
std::optional<typename Slots::mapped_type> CopyOfSlot(const Slots* slots, const typename Slots::key_type& key)
{
    if (slots == nullptr || !slots->contains(key))
        return std::nullopt;
    return slots->at(key);
}

// Updates the slots of the context, or of every context for 0. A process that the store lacks is left out.
template <typename Store, typename Update>
void UpdateSlots(Store& store, uint32_t pid, uint64_t context, const Update& update)
{
    const auto process = store.find(pid);
    if (process == store.end())
        return;
    if (context != 0)
    {
        // Adds the context if the process is known but the context is new.
        update(process->second[context]);
        return;
    }
    // An entry stored under 0 is updated along with the others. Reads have no such rule: they look
    // up 0 like any other context.
    for (auto& [knownContext, slots] : process->second)
        update(slots);
}

}  // namespace

bool MetricAPI::IsContextPrepared(uint32_t pid, uint64_t context, uint32_t mode)
{
    const std::lock_guard lock(m_mutex);
    return FindSlots(StateOf(mode).values, pid, context) != nullptr;
}

void MetricAPI::PrepareMetricValues(uint32_t pid, uint64_t context, uint32_t mode, const MetricRecord* metric)
{
    if (metric == nullptr)
        return;
    const std::lock_guard lock(m_mutex);
    // Creates the context's entry even when the metric has no countables.
    auto& slots = StateOf(mode).values[pid][context];
    // Existing slots keep their samples and flags, so metrics that share a countable can be
    // prepared in any order.
    for (const MetricCountable& countable : metric->countables)
        slots.try_emplace(KeyOf(countable), CounterSlot{.sample = countable});
}

// The caller must hold the lock, as the mode's list is walked here. A context that already has an
// entry is left alone, so a metric listed later gets its slots when it is enabled or when a sample
// arrives.
void MetricAPI::PrepareContext(uint32_t pid, uint64_t context, uint32_t mode)
{
    if (IsContextPrepared(pid, context, mode))
        return;
    for (const MetricRecord* metric : StateOf(mode).list)
    {
        if (metric->modeMask != 0 && !metric->countables.empty())
            PrepareMetricValues(pid, context, mode, metric);
    }
}

void MetricAPI::RecordCounterSample(uint32_t pid, uint64_t context, uint32_t mode, uint32_t group, uint32_t countable,
                                    uint64_t elapsedMicroseconds, double value)
{
    const std::lock_guard lock(m_mutex);
    PrepareContext(pid, context, mode);
    UpdateSlots(StateOf(mode).values, pid, context, [&](auto& slots) {
        // Creates the slot if no metric has prepared it. Only the sample and the time are written,
        // so the enabled flag keeps its state.
        CounterSlot& slot = slots[{group, countable}];
        slot.sample = {group, countable, value, true};
        // For example, 250000 microseconds are stored as 0.25 seconds.
        slot.seconds = static_cast<double>(elapsedMicroseconds) / kMicrosecondsPerSecond;
    });
}

void MetricAPI::RecordDerivedValue(uint32_t pid, uint64_t context, uint32_t mode, const MetricRecord* metric,
                                   double value)
{
    const std::lock_guard lock(m_mutex);
    PrepareContext(pid, context, mode);
    // The metric is null when OnFrameTime finds no record by that name, and the value is then
    // dropped.
    if (metric != nullptr)
        UpdateSlots(StateOf(mode).derivedValues, pid, context, [&](auto& slots) { slots[metric] = value; });
}

std::optional<MetricAPI::CounterSlot> MetricAPI::GetCounterSlot(uint32_t pid, uint64_t context, uint32_t mode,
                                                                uint32_t group, uint32_t countable)
{
    const std::lock_guard lock(m_mutex);
    return CopyOfSlot(FindSlots(StateOf(mode).values, pid, context), {group, countable});
}

std::optional<double> MetricAPI::GetDerivedValue(uint32_t pid, uint64_t context, uint32_t mode,
                                                 const MetricRecord* metric)
{
    const std::lock_guard lock(m_mutex);
    return CopyOfSlot(FindSlots(StateOf(mode).derivedValues, pid, context), metric);
}

void MetricAPI::OnFrameTime(unsigned int pid, uint64_t context, double framesPerSecond)
{
    const auto record = [&](const BuiltInMetric& metric, double value) {
        // The record is looked up with the pid as its owner, so frame times reach only metrics
        // that were listed for this very process and context.
        RecordDerivedValue(pid, context, metric.mode, FindMetricByName(pid, context, metric.mode, metric.name), value);
    };
    record(kFpsMetric, framesPerSecond);
    // 50 frames per second give 0.02 seconds. A rate of zero or less is stored as 0 instead of
    // being divided by.
    record(kFrameTimeMetric, framesPerSecond > 0 ? 1 / framesPerSecond : 0);
}

void MetricAPI::OnMetricValue(unsigned int pid, uint64_t source, unsigned int group, unsigned int countable,
                              uint64_t elapsedMicroseconds, double value)
{
    // The source serves as the context, so a source of 0 updates every known context of the
    // process.
    RecordCounterSample(pid, source, kMetricModePeriodic, group, countable, elapsedMicroseconds, value);
}

}  // namespace ZyvProfiler
