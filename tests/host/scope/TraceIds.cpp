#include "tests/host/scope/TraceIds.h"

#include <algorithm>

namespace ZyvTest
{
namespace
{

template <typename Record>
bool AreNumbered(const std::vector<Record>& records)
{
    uint64_t position = 0;
    return std::all_of(records.begin(), records.end(), [&](const Record& record) { return record.id == position++; });
}

template <typename Record, typename Target>
bool Refer(const std::vector<Record>& records, KVR::IdList Record::*list, const std::vector<Target>& targets)
{
    const auto exists = [&](uint64_t id) { return id < targets.size(); };
    return std::all_of(records.begin(), records.end(), [&](const Record& record) {
        return std::all_of((record.*list).begin(), (record.*list).end(), exists);
    });
}

bool IdsAreSound(const KVR::ContextTraceData& data)
{
    using namespace KVR;
    return AreNumbered(data.surfaces) && AreNumbered(data.stages) && AreNumbered(data.drawcalls) &&
           AreNumbered(data.drawcallResults) && AreNumbered(data.bins) &&
           Refer(data.surfaces, &TraceSurface::stageIds, data.stages) &&
           Refer(data.surfaces, &TraceSurface::binIds, data.bins) &&
           Refer(data.surfaces, &TraceSurface::drawcallResultIds, data.drawcallResults) &&
           Refer(data.stages, &TraceStage::drawcallIds, data.drawcalls) &&
           Refer(data.drawcallResults, &TraceDrawcallResult::drawcallIds, data.drawcalls) &&
           Refer(data.bins, &TraceBin::stageIds, data.stages) &&
           Refer(data.bins, &TraceBin::drawcallIds, data.drawcalls);
}

}  // namespace

bool IdsAreSound(const KVR::TraceData& data)
{
    return std::all_of(data.begin(), data.end(), [](const auto& entry) {
        return entry.first == entry.second.context && IdsAreSound(entry.second);
    });
}

}  // namespace ZyvTest
