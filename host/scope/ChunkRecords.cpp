/*
 * Adds the records of one chunk straight to the context's lists, in a way that can be undone.
 * Begin comes first, as it sets the context and notes how long each list is; Keep then accepts the
 * chunk, or Drop cuts the lists back. In between, stages and drawcalls gather in a current bin
 * until EndCurrentBin files or discards it.
 */
#include "host/scope/ChunkRecords.h"

#include <utility>

namespace KVR
{
namespace
{

// A record's ID is its index in the list, so the third gets 2. This holds after Drop too, since
// records are removed only from the end.
template <typename Record>
uint64_t Append(std::vector<Record>& list, Record record)
{
    record.id = list.size();
    return list.emplace_back(std::move(record)).id;
}

// Gives kNoId only when there is no ID at all.
uint64_t LastOrFirst(uint64_t last, const IdList& ids)
{
    return last != kNoId || ids.empty() ? last : ids.front();
}

}  // namespace

void ChunkRecords::Begin(ContextTraceData& context)
{
    m_context = &context;
    m_start = {.headers = context.headers.size(),
               .programs = context.programs.size(),
               .surfaces = context.surfaces.size(),
               .stages = context.stages.size(),
               .drawcalls = context.drawcalls.size(),
               .results = context.drawcallResults.size(),
               .bins = context.bins.size()};
    m_header = {};
    m_bin = {};
    m_binLastStageOfOwnWork = m_binLastDrawcallWithStage = kNoId;
    m_drawcallsWithoutResults = 0;
}

// The records are in place already. The counters come from the first kept chunk that has any;
// later ones do not replace them.
void ChunkRecords::Keep()
{
    if (m_context->counters.empty())
        m_context->counters = m_header.counters;
    m_context->drawcallsWithoutResults += m_drawcallsWithoutResults;
}

void ChunkRecords::Drop()
{
    m_context->headers.resize(m_start.headers);
    m_context->programs.resize(m_start.programs);
    m_context->surfaces.resize(m_start.surfaces);
    m_context->stages.resize(m_start.stages);
    m_context->drawcalls.resize(m_start.drawcalls);
    m_context->drawcallResults.resize(m_start.results);
    m_context->bins.resize(m_start.bins);
}

void ChunkRecords::SetHeader(const TraceHeader& header)
{
    m_header = header;
    m_context->headers.push_back(header);
}

void ChunkRecords::AddSurface(TraceSurface surface)
{
    Append(m_context->surfaces, std::move(surface));
}

// Null until this chunk has a surface of its own. A surface from an earlier chunk must not be
// given IDs of this one, as Drop would leave them pointing at removed records.
TraceSurface* ChunkRecords::CurrentSurface()
{
    return m_context->surfaces.size() > m_start.surfaces ? &m_context->surfaces.back() : nullptr;
}

void ChunkRecords::AddStage(TraceStage stage)
{
    // Has to be read before the stage is moved away in the next line.
    const bool isOwnWork = stage.stageType != WyxGpuScopeStagePreempt;
    const uint64_t id = Append(m_context->stages, std::move(stage));
    m_bin.stageIds.push_back(id);
    if (isOwnWork)
        m_binLastStageOfOwnWork = id;
    if (TraceSurface* surface = CurrentSurface())
        surface->stageIds.push_back(id);
}

uint64_t ChunkRecords::AddDrawcall(TraceDrawcall drawcall)
{
    const bool hasStage = drawcall.stageType != WyxGpuScopeStageNone;
    const uint64_t id = m_bin.drawcallIds.emplace_back(Append(m_context->drawcalls, std::move(drawcall)));
    if (hasStage)
        m_binLastDrawcallWithStage = id;
    return id;
}

uint64_t ChunkRecords::AddResult(TraceDrawcallResult result)
{
    const uint64_t id = Append(m_context->drawcallResults, std::move(result));
    // The list must not be empty here: there has to be a surface before its results.
    m_context->surfaces.back().drawcallResultIds.push_back(id);
    return id;
}

void ChunkRecords::EndCurrentBin(bool keep)
{
    // Starts a new bin either way. A bin that is not kept leaves its stages and drawcalls in the
    // context's lists.
    TraceBin bin = std::exchange(m_bin, {});
    m_binLastStageOfOwnWork = m_binLastDrawcallWithStage = kNoId;
    if (keep)
        m_context->surfaces.back().binIds.push_back(Append(m_context->bins, std::move(bin)));
}

uint64_t ChunkRecords::LastStageOfOwnWork() const
{
    // With own work as stage 4 and a preemption as 5 this gives 4. With only preemptions 7 and 8
    // it falls back to 7.
    return LastOrFirst(m_binLastStageOfOwnWork, m_bin.stageIds);
}

uint64_t ChunkRecords::LastDrawcallWithStage() const
{
    return LastOrFirst(m_binLastDrawcallWithStage, m_bin.drawcallIds);
}

}  // namespace KVR
