#pragma once

#include "host/scope/GLESTraceProcessor.h"
#include "tests/host/scope/LogRecorder.h"
#include "tests/host/scope/ScopeStreamBuilder.h"
#include "tests/host/scope/TraceIds.h"

#include <gmock/gmock.h>

#include <tuple>

namespace ZyvTest
{

// Runs the trace processor over streams of two counters: a clock and some work.
class TraceFixture : public testing::Test
{
protected:
    static constexpr uint64_t kContext = 0x7000C0FFEE;
    static constexpr GpuScopeCounter kWorkCounter = {5, 9};

    static constexpr uint32_t kVizPass = WyxGpuScopeStageVizPass;
    static constexpr uint32_t kRender = WyxGpuScopeStageRender;
    static constexpr uint32_t kStore = WyxGpuScopeStageGmemStoreColor;
    static constexpr uint32_t kPreempt = WyxGpuScopeStagePreempt;
    static constexpr uint32_t kHeader = WyxGpuScopeEventHeader;
    static constexpr uint32_t kFooter = WyxGpuScopeEventFooter;

    // Type, begin, end and work of a stage or drawcall.
    using Span = std::tuple<uint32_t, int64_t, int64_t, uint64_t>;
    using Spans = std::vector<Span>;

    static ScopeStreamBuilder Stream(uint32_t version = 17, uint32_t scopeMode = ZyvStream::kScopeModeDrawcalls)
    {
        return ScopeStreamBuilder(
            {.version = version, .scopeMode = scopeMode, .counters = {kCoreClockCounter, kWorkCounter}});
    }

    static CounterValues At(uint64_t timeUs, uint64_t work = 0) { return {CoreTicks(timeUs), work}; }

    template <typename Record>
    static Spans SpansOf(const std::vector<Record>& records)
    {
        Spans spans;
        for (const Record& record : records)
            spans.emplace_back(record.stageType, record.begin, record.end, record.counterDeltas.at(1));
        return spans;
    }

    KVR::TraceData ProcessCapture(const ByteVector& capture)
    {
        KVR::TraceData data;
        GLESTraceProcessor processor(m_metrics, "Velmar (TM) 640", m_options);
        EXPECT_TRUE(processor.ProcessTrace(m_enabledMetrics, kGpuScopeApiWyx, capture.data(), capture.size(), data));
        EXPECT_TRUE(IdsAreSound(data));
        return data;
    }

    // Each stream is a chunk of one context.
    template <typename... Streams>
    KVR::ContextTraceData Process(const Streams&... streams)
    {
        CaptureBuilder capture;
        (capture.Chunk(kContext, streams), ...);
        return ProcessCapture(capture.Bytes()).at(kContext);
    }

    void ExpectLogged(const std::string& message) const
    {
        EXPECT_THAT(m_log->Lines(), testing::Contains("GLESTraceProcessor: " + message));
    }

    TraceProcessorOptions m_options;
    MetricHook* m_metrics = nullptr;
    std::vector<uint64_t> m_enabledMetrics;
    std::shared_ptr<LogRecorder> m_log = LogRecorder::Install();
};

}  // namespace ZyvTest
