#pragma once

#include "host/scope/MetricCalculator.h"
#include "host/scope/TraceData.h"

#include <cstddef>
#include <cstdint>

namespace KVR
{

// The records that one chunk adds to its context.
//
// They go straight onto the context's lists, so an id is an index from the start. A chunk changes no record of an
// earlier one, and so Drop can undo it by cutting the lists back. Adding a record may move the others of its kind.
class ChunkRecords
{
public:
    explicit ChunkRecords(const MetricCalculator& metrics) : m_metrics(metrics) {}

    // Every Begin is followed by Keep or Drop, and all else happens between them.
    void Begin(ContextTraceData& context);
    void Keep();
    void Drop();

    void SetHeader(const TraceHeader& header);
    const TraceHeader& Header() const { return m_header; }
    void AddProgram(const WyxGpuScopeProgramPacket& program) { m_context->programs.push_back(program); }

    // The surface stays current until the next, or to the end of the chunk.
    void AddSurface(TraceSurface surface);
    TraceSurface* CurrentSurface();

    // These join the current bin, and a stage also the current surface.
    void AddStage(TraceStage stage);
    uint64_t AddDrawcall(TraceDrawcall drawcall);

    // These join the current surface, which must exist. An empty bin follows the one that ends.
    uint64_t AddResult(TraceDrawcallResult result);
    void EndCurrentBin(bool keep);
    const TraceBin& CurrentBin() const { return m_bin; }

    // What a preemption interrupted: the current bin's last stage that is no preemption, and its last drawcall that
    // has a stage; the bin's first of each when there is no such. kNoId when the bin has none at all. Kept up to date
    // as records join the bin, as a bin may hold many.
    uint64_t LastStageOfOwnWork() const;
    uint64_t LastDrawcallWithStage() const;

    TraceStage& Stage(uint64_t id) { return m_context->stages[id]; }
    TraceDrawcallResult& Result(uint64_t id) { return m_context->drawcallResults[id]; }
    const TraceDrawcall& Drawcall(uint64_t id) const { return m_context->drawcalls[id]; }
    const TraceBin& Bin(uint64_t id) const { return m_context->bins[id]; }

    size_t DrawcallCount() const { return m_context->drawcalls.size() - m_start.drawcalls; }
    void CountDrawcallsAsWithoutResults() { m_drawcallsWithoutResults = DrawcallCount(); }

    void ComputeMetrics(const CounterValues& values, MetricValues& metrics) const
    {
        m_metrics.Compute(m_header.counters, values, metrics);
    }

private:
    struct ListSizes
    {
        size_t headers = 0;
        size_t programs = 0;
        size_t surfaces = 0;
        size_t stages = 0;
        size_t drawcalls = 0;
        size_t results = 0;
        size_t bins = 0;
    };

    const MetricCalculator& m_metrics;
    ContextTraceData* m_context = nullptr;
    ListSizes m_start;
    TraceHeader m_header;
    TraceBin m_bin;
    uint64_t m_binLastStageOfOwnWork = kNoId;
    uint64_t m_binLastDrawcallWithStage = kNoId;
    uint64_t m_drawcallsWithoutResults = 0;
};

}  // namespace KVR
