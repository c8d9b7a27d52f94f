#include "host/scope/DrawcallResults.h"

#include "host/scope/CounterMath.h"
#include "host/scope/TraceLog.h"

namespace KVR
{

TraceDrawcallResult EmptyResultFor(const TraceDrawcall& drawcall)
{
    TraceDrawcallResult result;
    result.drawtype = drawcall.drawtype;
    result.counterSums.resize(drawcall.counterDeltas.size());
    return result;
}

bool Gather(TraceDrawcallResult& result, const TraceDrawcall& drawcall)
{
    if (result.drawtype != drawcall.drawtype)
        return false;
    result.drawcallIds.push_back(drawcall.id);
    AddCounters(result.counterSums, drawcall.counterDeltas);
    return true;
}

bool PrepareForMatching(TraceSurface& surface)
{
    if (surface.binIds.empty())
    {
        CoreUtils::LogDebug(kTraceLogTag, "No bins recorded for this surface");
        return false;
    }
    if (!surface.drawcallResultIds.empty())
    {
        CoreUtils::LogDebug(kTraceLogTag, "Surface already has draw calls computed");
        surface.drawcallResultIds.clear();
    }
    return true;
}

}  // namespace KVR
