// Plays a hostile shim: the input is the stream of frames that it sends. Whatever the host collects from it is then
// processed and turned into both kinds of result.
#include "host/collector/connection/ShimConnection.h"
#include "host/collector/metrics/MetricAPI.h"
#include "host/collector/results/DrawcallResults.h"
#include "host/collector/results/RenderingStagesResults.h"
#include "host/scope/GLESTraceProcessor.h"
#include "host/scope/Logger.h"
#include "protocol/Tokens.h"

#include <cstdlib>

using namespace ZyvProfiler;

// A length that the peer merely claims then takes the path of a failed allocation, and not the fuzzer's memory.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name is the sanitizer's
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options()
{
    return "allocator_may_return_null=1:max_allocation_size_mb=32";
}

namespace
{

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// Gathers its results as a host does that polls after every frame into the same two records.
class Host
{
public:
    Host() : m_record(m_connection.CreateConnectionRecord(kNoSocket))
    {
        // As a host whose trace runs: of any other, the scope buffers would be dropped unread.
        m_record.captureFlags = kCaptureScopeTrace;
        std::vector<MetricRecord*> builtIns;
        m_metrics.BuildMetricList(kPid, 0, kMetricModePeriodic, builtIns);
        m_metrics.SetMetricEnabled(kPid, kMetricModePeriodic, builtIns.back(), true);
    }

    void Receive(ZyvStream::Bytes stream)
    {
        ZyvStream::ByteReader reader(stream);
        m_connection.ReceiveTokens(m_record, [&](std::span<uint8_t> bytes) {
            Poll();
            const std::optional<ZyvStream::Bytes> next = reader.Take(bytes.size());
            if (next)
                std::copy(next->begin(), next->end(), bytes.begin());
            return next.has_value();
        });
        Require(m_record.wyxConnectionState == WyxConnectionState::Disconnected);

        // These walk the contexts that the peer has reported.
        m_connection.StartCapture(m_record.pid, kCaptureSnapshot | kCaptureScopeTrace, 0, true);
        m_connection.EnableOverrideSettings(m_record.pid, ZyvStream::kTokenSetAutoDelimiter, {});
    }

    // Touches all that the results point to, for the sanitizer to judge.
    void CheckResults() const
    {
        for (const zyvpRenderingStagesContext& context : m_stagesData.contexts)
        {
            for (const zyvpRenderingStagesSurface& surface : std::span(context.surfaces, context.surfaceCount))
            {
                for (const zyvpSurfaceStage& stage : std::span(surface.stages, surface.stageCount))
                    Require(stage.submission == nullptr);
                for (const zyvpSurfaceCmdBufferFlag flag : std::span(surface.flags, surface.flagCount))
                    Require(flag <= kZyvpCmdBufferFlushUnknown || flag == kZyvpCmdBufferBegin);
            }
        }

        size_t drawcalls = 0;
        for (const zyvpDrawcallContext& context : m_drawcallData.contexts)
        {
            for (const zyvpFrame& frame : std::span(context.frames, context.frameCount))
            {
                const std::span inFrame(frame.commandBuffers->drawcalls, frame.commandBuffers->drawcallCount);
                Require(!inFrame.empty());
                for (const zyvpDrawcall& drawcall : inFrame.subspan(1))
                    Require(drawcall.drawID != 1);
                drawcalls += inFrame.size();
            }
        }
        Require(drawcalls == m_drawcallData.metricValues.size());
    }

private:
    static constexpr uint32_t kPid = 7;  // of the seeds

    void Poll()
    {
        CapturedBuffer batch;
        m_connection.SwapCaptureBuffer(m_record.pid, &batch);
        if (batch.size == 0)
            return;
        KVR::TraceData data;
        Require(
            GLESTraceProcessor(&m_metrics, "GPU", {}).ProcessTrace({}, kGpuScopeApiWyx, batch.data, batch.size, data));

        const auto pid = static_cast<int>(m_record.pid);
        m_stages.Add(data, pid, {.useDriverMarkers = true});
        m_stages.MoveInto(m_stagesData);
        m_drawcalls.Add(data, pid);
        m_drawcalls.MoveInto(m_drawcallData);
    }

    MetricAPI m_metrics;
    ShimConnection m_connection{nullptr, &m_metrics, ShimConnection::Transport::None};
    ConnectionRecord& m_record;
    RenderingStagesResults m_stages;
    RenderingStagesData m_stagesData;
    DrawcallResults m_drawcalls;
    DrawcallData m_drawcallData;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    // The host may delete a snapshot that the peer names, but nothing can exist below this.
    setenv("ZYV_DEVICE_ROOT", "/dev/null", 1);
    CoreUtils::Logger::GetInstance().ClearSinks();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Host host;
    host.Receive({data, size});
    host.CheckResults();
    return 0;
}
