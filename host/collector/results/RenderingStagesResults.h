#pragma once

#include "host/scope/TraceData.h"

#include <ZyvProfiler/Results.h>

#include <cstdint>
#include <unordered_set>
#include <vector>

namespace ZyvProfiler
{

// Which markers of the scope stream begin a frame.
struct FrameMarkerRule
{
    uint32_t userDelimiters = 0;    // 0 accepts whichever delimiter the shim has chosen
    bool useDriverMarkers = false;  // the shim has no delimiter, so the driver's own new-frame markers count
};

// The surfaces that wait for the next poll. They get their pointers only when they are handed over, so none can
// refer to anything but the result object that receives them. The owner does the locking.
class RenderingStagesResults
{
public:
    void Add(const KVR::TraceData& data, int pid, const FrameMarkerRule& rule);

    // Appends everything to what `out` holds, and keeps nothing.
    void MoveInto(RenderingStagesData& out);
    void Clear() { m_pending.clear(); }

    // Makes the next surface of every context begin a frame.
    void ForgetContexts() { m_reportedContexts.clear(); }

private:
    struct Surface
    {
        zyvpRenderingStagesSurface record;
        std::vector<zyvpSurfaceCmdBufferFlag> flags;
        std::vector<zyvpSurfaceStage> stages;
    };

    struct Context
    {
        int pid;
        uint64_t contextID;
        std::vector<Surface> surfaces;
    };

    void AddContext(const UniqueContextKey& key, const KVR::ContextTraceData& data, const FrameMarkerRule& rule);
    static void MoveInto(RenderingStagesData& out, Context& context);

    std::vector<Context> m_pending;
    std::unordered_set<UniqueContextKey, UniqueContextKey_hash, UniqueContextKey_equal> m_reportedContexts;
};

}  // namespace ZyvProfiler
