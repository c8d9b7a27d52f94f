// Turning metric definitions into the records of each mode, and finding those again.
#include "host/collector/GPUUtils.h"
#include "host/collector/LogTags.h"
#include "host/collector/metrics/MetricAPI.h"
#include "host/collector/metrics/RateToTotalMetricTable.h"
#include "host/scope/Logger.h"

#include <unistd.h>

using namespace CoreUtils;

namespace ZyvProfiler
{
namespace
{

// A mode's first id is one above its base.
constexpr uint32_t kDrawcallIdBase = 4096;
// Each mode counts up from its own base, so the gap to the next base is the room a mode has.
// Drawcall ids run from 4097 and can take 4096 values before they would reach 8193, the first
// render call id.
constexpr uint32_t kRenderCallIdBase = 8192;
constexpr uint32_t kPeriodicIdBase = 16384;

// A failed lookup is only logged. The renderer text is then returned as it stands in the info, and
// Init goes on with it.
std::string LookUpGpuName()
{
    GpuGlInfo info;
    if (!GetGPUGlInfo(info))
        LogWarning(kMetricsTag, "Failed to get GPU information. Some GPU metrics may not be available.");
    return info.glRenderer;
}

bool IsSampled(uint32_t mode)
{
    return mode == kMetricModePeriodic || mode == kMetricModeRenderCall;
}

const char* OrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

// Decides by the exact name in the definition. The utilization metric is offered only when the
// collector runs as root, the other three to nobody. RecordFor asks this only for metrics that
// need countables.
bool IsWithheld(const std::string& name)
{
    if (name == "GPU % Utilization")
        return getuid() != 0;
    return name == "% Busy" || name == "% CP Overhead" || name == "GPU % Bus Busy";
}

// Whether the metric is offered in the mode. Outside periodic sampling a rate becomes its total.
bool AdaptToMode(MetricRecord& record, uint32_t mode)
{
    // The mask is what makes a record one that can be enabled. Records that RecordFor returns
    // before it gets here keep a mask of 0.
    record.modeMask = ModeBit(mode);
    if (mode == kMetricModePeriodic)
        return true;
    if (!IsMetricMode(mode))
        return false;
    // The description, not the name, tells a rate from other metrics, and the search is
    // case-sensitive. "Clocks / Second" counts as a rate because its description says "per
    // second".
    if (record.description.find("per second") == std::string::npos)
        return record.counterKey != "GPU_PERCENT_UTILIZATION";

    const RateToTotalMetric* const row = FindTotalOfRate(record.name);
    if (row == nullptr)
        return false;
    // Only the texts change. The counter key and the countables stay those of the rate, so the
    // record can still be found by its original key.
    record.name = row->totalName;
    record.description = row->totalDescription;
    return true;
}

MetricRecord BuiltInRecord(const BuiltInMetric& metric, uint32_t owner, uint64_t context)
{
    MetricRecord record;
    record.owner = owner;
    record.context = context;
    record.modeMask = metric.modeMask;
    record.name = metric.name;
    record.description = metric.description;
    return record;
}

// The key type is not deduced from the second argument, which lets callers pass a braced owner,
// context and text.
template <typename Index>
MetricRecord* FindIn(const Index& index, const typename Index::key_type& key)
{
    const auto entry = index.find(key);
    return entry == index.end() ? nullptr : entry->second;
}

}  // namespace

MetricAPI::MetricAPI()
{
    StateOf(kMetricModeDrawcall).lastId = kDrawcallIdBase;
    StateOf(kMetricModeRenderCall).lastId = kRenderCallIdBase;
    StateOf(kMetricModePeriodic).lastId = kPeriodicIdBase;
}

// Must run before any list is built, because the store is initialised with the GPU name and the
// clock set here. It takes no lock.
void MetricAPI::Init(ShimConnection* connection, const std::string& gpuName, bool metricsDisabled)
{
    m_gpuName = gpuName.empty() ? LookUpGpuName() : gpuName;
    m_metricsDisabled = metricsDisabled;
    m_maxGpuClock = GetMaxGPUClock();
    m_connection = connection;
}

GGPMMetricsAPIData& MetricAPI::StoreOf(uint32_t mode)
{
    return IsSampled(mode) ? m_samplingStore : m_drawcallStore;
}

// A number that is no mode shares the periodic mode's state.
MetricAPI::ModeState& MetricAPI::StateOf(uint32_t mode)
{
    return m_modes[IsMetricMode(mode) ? mode - kMetricModePeriodic : 0];
}

void MetricAPI::BuildMetricList(uint32_t owner, uint64_t context, uint32_t mode, std::vector<MetricRecord*>& out)
{
    // Cleared before the disabled check, so a caller never sees stale records. Disabling the
    // metrics also drops the built-in ones.
    out.clear();
    if (m_metricsDisabled)
        return;

    // RecordFor locks again through the two find methods, which works only because the mutex is
    // recursive.
    const std::lock_guard lock(m_mutex);
    GGPMMetricsAPIData& store = StoreOf(mode);
    const uint32_t storeMode = IsSampled(mode) ? GGPMMetricsAPIData::kSamplingMode : GGPMMetricsAPIData::kDrawcallMode;
    if (store.Init(storeMode, m_gpuName, m_maxGpuClock))
    {
        for (const MetricDefinition* definition : store.definitions)
        {
            if (definition == nullptr)
                continue;
            if (std::optional<MetricRecord> record = RecordFor(*definition, owner, context, mode))
                out.push_back(RegisterMetric(mode, std::move(*record)));
        }
    }
    // Outside the check of the store, so the built-in metrics are listed even when the store
    // cannot be initialised.
    for (const BuiltInMetric& metric : kBuiltInMetrics)
    {
        if (metric.mode == mode)
            out.push_back(RegisterMetric(mode, BuiltInRecord(metric, owner, context)));
    }
}

// Nothing for a definition that is not to be listed in this mode.
std::optional<MetricRecord> MetricAPI::RecordFor(const MetricDefinition& definition, uint32_t owner, uint64_t context,
                                                 uint32_t mode)
{
    MetricRecord record;
    record.owner = owner;
    record.context = context;
    // A set definition also marks the record as not built-in, which the enabling code relies on to
    // recognise the frame time metrics.
    record.definition = &definition;
    record.name = OrEmpty(definition.name);
    record.counterKey = OrEmpty(definition.counterKey);
    record.description = OrEmpty(definition.description);

    if (definition.IsInvalid())
    {
        LogWarning(kMetricsTag, "Skipping metric '%s' because it is invalid (state %u).", record.name.c_str(),
                   definition.state);
        return std::nullopt;
    }
    // The name is compared before AdaptToMode can replace it. If "Clocks / Second" is already
    // listed as "Clocks", the name check misses it, and the unchanged counter key is what finds
    // the duplicate.
    if (record.name.empty() || FindMetricByName(owner, context, mode, record.name) != nullptr ||
        FindMetricByKey(owner, context, mode, record.counterKey) != nullptr)
        return std::nullopt;
    // Listed without countables and with a mask of 0, since this returns ahead of AdaptToMode.
    if (definition.NeedsNoCountables())
        return record;
    if (IsWithheld(record.name))
        return std::nullopt;
    if (!StoreOf(mode).GetCountables(definition.metricId, record.countables) || record.countables.empty())
    {
        LogError(kMetricsTag, "Unable to find countables for metric: '%s'", record.name.c_str());
        return std::nullopt;
    }
    if (!AdaptToMode(record, mode))
        return std::nullopt;
    return record;
}

// Gives the record its id and lists it. An earlier record keeps a name or key that the two share.
MetricRecord* MetricAPI::RegisterMetric(uint32_t mode, MetricRecord record)
{
    ModeState& state = StateOf(mode);
    record.id = IsMetricMode(mode) ? ++state.lastId : state.lastId;
    // A deque keeps its elements in place when it grows at the end. The lists, the indexes and the
    // enabled sets all hold plain pointers to these records, so a vector would leave them
    // dangling.
    MetricRecord* const listed = &m_records.emplace_back(std::move(record));
    state.list.push_back(listed);
    state.byName.try_emplace({listed->owner, listed->context, listed->name}, listed);
    state.byKey.try_emplace({listed->owner, listed->context, listed->counterKey}, listed);
    m_recordsById.try_emplace(listed->id, listed);
    return listed;
}

const std::vector<MetricRecord*>& MetricAPI::GetSupportedMetrics()
{
    const std::lock_guard lock(m_mutex);
    const std::vector<MetricRecord*>& list = StateOf(kMetricModeDrawcall).list;
    if (list.empty())
    {
        // The new records also go into the mode's own list, which is the one returned, so this
        // copy is dropped.
        std::vector<MetricRecord*> added;
        BuildMetricList(kNoProcess, 0, kMetricModeDrawcall, added);
    }
    return list;
}

MetricRecord* MetricAPI::FindMetric(uint32_t id)
{
    const std::lock_guard lock(m_mutex);
    return FindIn(m_recordsById, id);
}

MetricRecord* MetricAPI::FindMetricByName(uint32_t owner, uint64_t context, uint32_t mode, const std::string& name)
{
    const std::lock_guard lock(m_mutex);
    return FindIn(StateOf(mode).byName, {owner, context, name});
}

MetricRecord* MetricAPI::FindMetricByKey(uint32_t owner, uint64_t context, uint32_t mode, const std::string& key)
{
    const std::lock_guard lock(m_mutex);
    return FindIn(StateOf(mode).byKey, {owner, context, key});
}

}  // namespace ZyvProfiler
