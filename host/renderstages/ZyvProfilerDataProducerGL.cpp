/*
 * Puts the profiler interface on top of a ZyvProfilerGL object, which Initialize creates. Until
 * then the calls that need it return kStatusWrongState; afterwards they are passed on and their
 * status is returned unchanged. Starting a trace also selects the process first.
 */
#include <ZyvProfiler/ZyvProfilerDataProducerGL.h>

#include "host/renderstages/Common.h"

#include <ZyvProfiler/ZyvProfilerGL.h>
#include <unistd.h>

using namespace CoreUtils;
using namespace ZyvProfiler;
using RenderStages::kLogTag;

namespace
{

constexpr unsigned kVersionMajor = 2020;
constexpr unsigned kVersionMinor = 6;
constexpr const char* kGpuName = "Velmar (TM) 640";
constexpr unsigned kOwnProcessTimeoutMs = 2000;

}  // namespace

// Defaulted here, where ZyvProfilerGL is a complete type, which the unique_ptr needs to delete its
// object.
ZyvProfilerDataProducerGL::ZyvProfilerDataProducerGL() = default;
ZyvProfilerDataProducerGL::~ZyvProfilerDataProducerGL() = default;

bool ZyvProfilerDataProducerGL::Initialize()
{
    if (m_initialized)
        return true;
    LogInfo(kLogTag, "ZyvProfilerInterface GL initializing (v%u.%u, built %s@%s)...", kVersionMajor, kVersionMinor,
            __DATE__, __TIME__);
    // A call after a failed one replaces the earlier object with a new one. After a success this
    // line is not reached again, so a running profiler is not lost.
    m_pProfilerGL = std::make_unique<ZyvProfilerGL>(/*localMode=*/true, /*metricsDisabled=*/true);
    m_initialized = m_pProfilerGL->Initialize(kGpuName);
    if (!m_initialized)
        LogError(kLogTag, "ZyvProfilerGL Interface Initialization Failed");
    return m_initialized;
}

bool ZyvProfilerDataProducerGL::IsInitialized() const
{
    return m_initialized;
}

Status ZyvProfilerDataProducerGL::SelectProcess(int pid, unsigned int timeoutMs)
{
    return m_pProfilerGL ? m_pProfilerGL->SelectProcess(pid, timeoutMs) : kStatusWrongState;
}

Status ZyvProfilerDataProducerGL::DeselectProcess(int pid)
{
    return m_pProfilerGL ? m_pProfilerGL->DeselectProcess(pid) : kStatusWrongState;
}

Status ZyvProfilerDataProducerGL::StartRenderingStagesTrace()
{
    if (!m_pProfilerGL)
        return kStatusWrongState;
    // The process traces itself, so it selects its own ID, waiting up to 2000 ms. If that fails,
    // the trace is not started and the caller gets the status of the selection.
    const Status selection = SelectProcess(getpid(), kOwnProcessTimeoutMs);
    return selection == kStatusSuccess ? m_pProfilerGL->StartRenderingStagesTrace() : selection;
}

Status ZyvProfilerDataProducerGL::PollRenderingStagesTrace(RenderingStagesData& data)
{
    std::mutex unshared;  // `data` belongs to the calling thread
    return m_pProfilerGL ? m_pProfilerGL->PollRenderingStagesTrace(data, unshared, /*final=*/false) : kStatusWrongState;
}

Status ZyvProfilerDataProducerGL::StopRenderingStagesTrace(RenderingStagesData& data)
{
    // As in the poll, the mutex is local and guards nothing shared; the call just requires one.
    std::mutex unshared;
    return m_pProfilerGL ? m_pProfilerGL->StopRenderingStagesTrace(data, unshared) : kStatusWrongState;
}
