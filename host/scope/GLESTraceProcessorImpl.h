#pragma once

#include "host/scope/ChunkRecords.h"
#include "host/scope/DrawIdMatcher.h"
#include "host/scope/GLESTraceProcessor.h"
#include "host/scope/GpuScopeCallback.h"
#include "host/scope/GpuTimestampConverter.h"
#include "host/scope/MetricCalculator.h"
#include "host/scope/StageRecorder.h"
#include "protocol/ByteReader.h"

#include <optional>
#include <string>
#include <vector>

// Walks a capture buffer and receives the packets of its chunks. It keeps the surfaces and the clock itself, and
// hands stages and draw calls on.
class GLESTraceProcessorImpl final : private GpuScopeCallback
{
public:
    GLESTraceProcessorImpl(MetricHook* metrics, std::string gpuName, TraceProcessorOptions options);

    bool ProcessTrace(const std::vector<uint64_t>& enabledMetrics, uint32_t api, const void* buffer, size_t size,
                      KVR::TraceData& out);

private:
    enum class Strategy
    {
        ByPosition,
        ByDrawId,
    };

    // In GLESTraceProcessor.cpp
    void WalkCapture(GPUScopeParser& parser, ZyvStream::Bytes capture, uint32_t callNumber, KVR::TraceData& out);
    bool ProcessChunk(GPUScopeParser& parser, ZyvStream::Bytes stream, KVR::ContextTraceData& context);

    // In SurfaceProcessing.cpp
    void ProcessWyxHeader(GPUScopeParser*, const WyxGpuScopeHeaderPacket& packet) override;
    void ProcessWyxStage(GPUScopeParser*, const WyxGpuScopeStagePacket& packet) override;
    void ProcessWyxDrawcall(GPUScopeParser*, const WyxGpuScopeDrawcallPacket& packet) override;
    void ProcessWyxSurface(GPUScopeParser*, const WyxGpuScopeSurfacePacket& packet) override;
    void ProcessWyxProgram(GPUScopeParser*, const WyxGpuScopeProgramPacket& packet) override;
    void ProcessWyxMarker(GPUScopeParser*, const WyxGpuScopeMarkerPacket& packet) override;
    void ProcessWyxData(GPUScopeParser*, const WyxGpuScopeDataPacket& packet) override;
    void ProcessError(GPUScopeParser*, const GpuScopeError& error) override;
    void ChooseStrategy(uint32_t version);
    void UpdateTime(const CounterValues& values);
    void AttachUserPacket(const WyxGpuScopeDataPacket& packet);
    void StartNewBin();
    void FinishSurface(KVR::TraceSurface& surface);

    const TraceProcessorOptions m_options;
    const std::string m_gpuName;
    KVR::MetricCalculator m_metrics;
    GpuTimestampConverter m_clock;
    KVR::ChunkRecords m_records{m_metrics};
    KVR::StageRecorder m_stages{m_records, m_options.stageAccumulation};
    KVR::DrawIdMatcher m_drawIds{m_options.keepDrawcallResults};
    std::optional<Strategy> m_strategy;  // chosen by the first header

    // For the chunk's next surface.
    std::vector<uint32_t> m_pendingFrameMarkers;
    std::vector<WyxGpuScopeDataPacket> m_pendingData;

    // Whether a TimeStampIB1 packet is among the pending data packets, and among those of the current surface. Kept
    // as the packets come, since a list may grow long.
    bool m_pendingHoldsIB1 = false;
    bool m_surfaceHoldsIB1 = false;
};
