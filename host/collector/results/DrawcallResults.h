#pragma once

#include "host/scope/TraceData.h"

#include <ZyvProfiler/Results.h>
#include <ZyvProfiler/Status.h>

#include <cstdint>
#include <vector>

namespace ZyvProfiler
{

// The frames of drawcalls that wait for the next poll. They get their pointers only when they are handed over, so
// none can refer to anything but the result object that receives them. The owner does the locking.
class DrawcallResults
{
public:
    struct Drawcall
    {
        uint64_t drawId;
        std::vector<double> metricValues;
    };
    using Frame = std::vector<Drawcall>;

    // kStatusNotFound at the first context whose drawcalls have no ids.
    Status Add(const KVR::TraceData& data, int pid);

    // Appends everything to what `out` holds, and keeps only each context's last frame, which may go on.
    void MoveInto(DrawcallData& out);
    void Clear();

    void ForgetLastFrames() { m_lastFrames.clear(); }

private:
    struct Context
    {
        int pid;
        uint64_t contextID;
        std::vector<Frame> frames;
        size_t repeatedDrawcalls;  // how many of the first frame's an earlier poll has handed over already
    };

    void AddContext(const UniqueContextKey& key, const std::vector<KVR::TraceDrawcallResult>& results);
    std::vector<double> ValuesOf(const KVR::MetricValues& values);

    std::vector<Context> m_pending;
    std::vector<unsigned int> m_metricIds;
    ResultMap<UniqueContextKey, Drawcall> m_lastFrames;
};

}  // namespace ZyvProfiler
