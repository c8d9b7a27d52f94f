#pragma once

#include <ZyvProfiler/Export.h>
#include <ZyvProfiler/ZyvProfilerInterface.h>

#include <memory>

namespace ZyvProfiler
{
class ZyvProfilerGL;
}

// Profiles the OpenGL ES work of this very process, through its own shim. Before Initialize every operation gives
// kStatusWrongState.
class ZYV_EXPORT ZyvProfilerDataProducerGL : public ZyvProfilerInterface
{
public:
    ZyvProfilerDataProducerGL();
    ~ZyvProfilerDataProducerGL() override;

    bool Initialize() override;
    bool IsInitialized() const override;
    ZyvProfiler::Status SelectProcess(int pid, unsigned int timeoutMs) override;
    ZyvProfiler::Status DeselectProcess(int pid) override;
    // kStatusTimedOut when the shim has not connected within two seconds.
    ZyvProfiler::Status StartRenderingStagesTrace() override;
    ZyvProfiler::Status PollRenderingStagesTrace(ZyvProfiler::RenderingStagesData& data) override;
    ZyvProfiler::Status StopRenderingStagesTrace(ZyvProfiler::RenderingStagesData& data) override;

private:
    bool m_initialized = false;
    std::unique_ptr<ZyvProfiler::ZyvProfilerGL> m_pProfilerGL;
};
