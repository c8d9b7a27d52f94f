#pragma once

#include "host/collector/metrics/GGPMMetricsAPIData.h"
#include "host/collector/metrics/MetricRecord.h"
#include "host/scope/MetricHook.h"

#include <ZyvProfiler/ShimListeners.h>

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace ZyvProfiler
{

class ShimConnection;

// The catalogue of GPU metrics, what is enabled for each process, and the values that the shims have sampled.
// Records live as long as the catalogue. After Init, any thread may call.
class MetricAPI : public WyxShimMetricsListener, public MetricHook
{
public:
    struct CounterSlot
    {
        MetricCountable sample;
        double seconds = 0;  // the time that the sample covers
        bool enabled = false;
    };

    MetricAPI();

    // An empty `gpuName` is replaced by the GL renderer's name. Without a connection no request is sent.
    void Init(ShimConnection* connection, const std::string& gpuName, bool metricsDisabled);
    const std::string& GpuName() const { return m_gpuName; }

    // ---- The catalogue (MetricCatalogue.cpp) ----

    // Where the definitions of a metric mode come from.
    GGPMMetricsAPIData& StoreOf(uint32_t mode);

    // Adds the mode's metrics to its list; `out` receives the new records.
    void BuildMetricList(uint32_t owner, uint64_t context, uint32_t mode, std::vector<MetricRecord*>& out);
    // The drawcall metrics, listed on first use.
    const std::vector<MetricRecord*>& GetSupportedMetrics();

    MetricRecord* FindMetric(uint32_t id);
    MetricRecord* FindMetricByName(uint32_t owner, uint64_t context, uint32_t mode, const std::string& name);
    MetricRecord* FindMetricByKey(uint32_t owner, uint64_t context, uint32_t mode, const std::string& key);

    // No definition carries a formula, so there is nothing to compute.
    void ComputeMetricValues(uint32_t /*mode*/, std::span<const GpuScopeCounter> /*counters*/,
                             std::span<const uint64_t> /*values*/, const MetricIds& /*enabledMetrics*/,
                             uint64_t /*timeBase*/, const ValueCallback& /*onValue*/) override
    {
    }

    // ---- Enabling (MetricEnabling.cpp) ----

    // Asks the process's shim for the countables that no other enabled metric has asked for, or gives up those
    // that no other needs.
    void SetMetricEnabled(uint32_t pid, uint32_t mode, const MetricRecord* metric, bool enable);
    // Replaces `out` with the ids of the enabled metrics.
    void GetEnabledMetrics(std::vector<uint64_t>& out, uint32_t pid, uint32_t mode);

    // ---- Sampled values (MetricValues.cpp). Context 0 stands for every known context of the process. ----

    bool IsContextPrepared(uint32_t pid, uint64_t context, uint32_t mode);
    void PrepareMetricValues(uint32_t pid, uint64_t context, uint32_t mode, const MetricRecord* metric);
    void RecordCounterSample(uint32_t pid, uint64_t context, uint32_t mode, uint32_t group, uint32_t countable,
                             uint64_t elapsedMicroseconds, double value);
    void RecordDerivedValue(uint32_t pid, uint64_t context, uint32_t mode, const MetricRecord* metric, double value);

    std::optional<CounterSlot> GetCounterSlot(uint32_t pid, uint64_t context, uint32_t mode, uint32_t group,
                                              uint32_t countable);
    std::optional<double> GetDerivedValue(uint32_t pid, uint64_t context, uint32_t mode, const MetricRecord* metric);

    void OnFrameTime(unsigned int pid, uint64_t context, double framesPerSecond) override;
    void OnMetricValue(unsigned int pid, uint64_t source, unsigned int group, unsigned int countable,
                       uint64_t elapsedMicroseconds, double value) override;

private:
    using CounterKey = std::pair<uint32_t, uint32_t>;                                        // group, countable
    using TextIndex = std::map<std::tuple<uint32_t, uint64_t, std::string>, MetricRecord*>;  // owner, context, text
    using MetricSet = std::set<const MetricRecord*>;
    template <typename Value>
    using ByPid = std::unordered_map<uint32_t, Value>;
    template <typename Value>
    using ByContext = std::unordered_map<uint64_t, Value>;

    struct ModeState
    {
        uint32_t lastId = 0;
        std::vector<MetricRecord*> list;
        TextIndex byName;
        TextIndex byKey;

        ByPid<MetricSet> enabled;                          // no set is empty
        ByPid<std::map<CounterKey, uint32_t>> references;  // how many enabled metrics need the countable
        ByPid<ByContext<std::map<CounterKey, CounterSlot>>> values;
        ByPid<ByContext<std::map<const MetricRecord*, double>>> derivedValues;  // of metrics without countables
    };

    static CounterKey KeyOf(const MetricCountable& countable) { return {countable.group, countable.countable}; }
    ModeState& StateOf(uint32_t mode);

    std::optional<MetricRecord> RecordFor(const MetricDefinition& definition, uint32_t owner, uint64_t context,
                                          uint32_t mode);
    MetricRecord* RegisterMetric(uint32_t mode, MetricRecord record);

    bool UpdateEnabledSet(uint32_t pid, uint32_t mode, const MetricRecord* metric, bool enable);
    void AcquireCountable(uint32_t pid, uint64_t context, uint32_t mode, const MetricCountable& countable);
    void ReleaseCountable(uint32_t pid, uint64_t context, uint32_t mode, const MetricCountable& countable);
    void RequestCountable(uint32_t pid, uint32_t mode, const MetricCountable& countable, bool enable);
    void StartPeriodicReports(uint32_t pid, const MetricRecord& enabledMetric);
    void StopUnneededPeriodicReports(uint32_t pid);

    void PrepareContext(uint32_t pid, uint64_t context, uint32_t mode);

    std::string m_gpuName;
    uint32_t m_maxGpuClock = 0;
    bool m_metricsDisabled = false;
    ShimConnection* m_connection = nullptr;

    std::recursive_mutex m_mutex;  // the metric lock: guards all below; the connection manager's lock nests in it
    GGPMMetricsAPIData m_drawcallStore;
    GGPMMetricsAPIData m_samplingStore;
    std::deque<MetricRecord> m_records;
    std::unordered_map<uint32_t, MetricRecord*> m_recordsById;
    std::array<ModeState, kMetricModeRenderCall> m_modes;
};

}  // namespace ZyvProfiler
