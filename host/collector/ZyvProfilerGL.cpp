// The profiler object's life, and its list of drawcall metrics.
#include <ZyvProfiler/ZyvProfilerGL.h>

#include "host/collector/GPUUtils.h"
#include "host/collector/ProcessingThread.h"
#include "host/collector/TraceTestFile.h"
#include "host/collector/metrics/MetricRecord.h"
#include "host/collector/results/DrawcallResults.h"
#include "host/collector/results/RenderingStagesResults.h"

#include <ZyvProfiler/WyxShimConnectionTracker.h>

namespace ZyvProfiler
{

// The results holders and the processing thread object exist from here on, whereas the tracker is
// made by Initialize, so the other methods test m_tracker before they use it.
ZyvProfilerGL::ZyvProfilerGL(bool localMode, bool metricsDisabled)
    : m_localMode(localMode),
      m_metricsDisabled(metricsDisabled),
      m_renderingStages(std::make_unique<RenderingStagesResults>()),
      m_drawcalls(std::make_unique<DrawcallResults>()),
      m_processingThread(std::make_unique<ProcessingThread>())
{
}

ZyvProfilerGL::~ZyvProfilerGL()
{
    // The trace is ended and the tracker destroyed while the GL libraries are still loaded.
    Shutdown();
    UnloadGLLibraries();
}

bool ZyvProfilerGL::Initialize(const std::string& gpuName)
{
    if (!LoadGLLibraries())
        return false;
    // A repeated call keeps the tracker it finds, and the new gpuName then has no effect.
    if (!m_tracker)
    {
        m_tracker = std::make_unique<WyxShimConnectionTracker>(gpuName, m_localMode, m_metricsDisabled);
        // SetFrameDelimiters may have run before there was a tracker. It only stored the mask
        // then, so the mask is handed on here.
        m_tracker->SetUserDelimiterMask(m_userFrameDelimiters);
    }
    if (!m_tracker->IsRunning())
        return false;
    return m_metricsDisabled || PopulateDrawcallMetrics();
}

bool ZyvProfilerGL::Shutdown()
{
    // This must precede the reset below, because FinishTrace dereferences the tracker to switch
    // the drawcall metrics off.
    if (m_traceActive)
    {
        StopScopeTrace();
        FinishTrace();
    }
    m_tracker.reset();
    m_drawcallMetrics.clear();
    m_drawcallMetricIndex.clear();
    return true;
}

bool ZyvProfilerGL::PopulateDrawcallMetrics()
{
    m_drawcallMetrics.clear();
    m_drawcallMetricIndex.clear();
    if (!m_tracker)
        return true;
    for (const MetricRecord* metric : m_tracker->GetSupportedDrawcallMetrics())
    {
        // A metric without modes enters neither the list nor the index, so looking up its id
        // fails.
        if (metric->modeMask == 0)
            continue;
        // The size before the push is the position that the new entry will get: ids 7 and 9 map to
        // 0 and 1. For a repeated id the index keeps the first position.
        m_drawcallMetricIndex.try_emplace(metric->id, m_drawcallMetrics.size());
        m_drawcallMetrics.push_back({metric->id, metric->name.c_str(), metric->description.c_str()});
    }
    return true;
}

// The caller gets a pointer into the member vector, valid until Initialize fills the list again or
// Shutdown clears it. Before the list is filled the call succeeds with a count of 0.
Status ZyvProfilerGL::GetAvailableDrawcallMetrics(const zyvpDrawcallMetricProperties** list, size_t* count)
{
    if (list == nullptr || count == nullptr)
        return kStatusFailed;
    *list = m_drawcallMetrics.data();
    *count = m_drawcallMetrics.size();
    return kStatusSuccess;
}

Status ZyvProfilerGL::GetDrawcallMetricProperties(unsigned int metricId,
                                                  const zyvpDrawcallMetricProperties** properties)
{
    const auto entry = m_drawcallMetricIndex.find(metricId);
    if (properties == nullptr || entry == m_drawcallMetricIndex.end())
        return kStatusFailed;
    *properties = &m_drawcallMetrics[entry->second];
    return kStatusSuccess;
}

}  // namespace ZyvProfiler
