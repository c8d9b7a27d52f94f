// The speed of the GPU scope parser, and how the trace processor scales.
#include "benchmarks/support/AllocationCount.h"
#include "benchmarks/support/Goals.h"
#include "host/scope/GLESTraceProcessor.h"
#include "host/scope/GPUScopeParser.h"
#include "tests/host/scope/ScopeStreamBuilder.h"

#include <ZyvProfiler/ScopeFrameMarker.h>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace ZyvBenchmark;
using namespace ZyvTest;

namespace
{

// A benchmark stream is at least this long, since MeasureParser rounds the number of passes up.
constexpr size_t kStreamSize = size_t{64} << 20;
constexpr size_t kFewChunks = 1000;
constexpr int kRounds = 15;
constexpr const char* kRenderer = "Velmar (TM) 640";

// The two counters that every trace has.
ScopeHeader TraceHeader()
{
    // Two counters here, so every packet built below carries a pair of values, such as {pass,
    // draw}.
    return {.scopeMode = ZyvStream::kScopeModeDrawcalls, .counters = {kCoreClockCounter, kAlwaysOnClockCounter}};
}

// Ends the program at once, so that no figure is printed for a run whose work was incomplete.
void Require(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "%s\n", what);
    std::exit(EXIT_FAILURE);
}

// Does no more than count, so that the time measured is the parser's own plus one virtual call a
// packet. Errors are dropped here: Parse judges a run by the parser's result and by this count.
struct PacketCounter final : GpuScopeCallback
{
    void ProcessWyxStage(GPUScopeParser*, const WyxGpuScopeStagePacket&) override { ++packets; }
    void ProcessWyxDrawcall(GPUScopeParser*, const WyxGpuScopeDrawcallPacket&) override { ++packets; }
    void ProcessError(GPUScopeParser*, const GpuScopeError&) override {}

    size_t packets = 0;
};

// One header, eight draw calls and one footer. At 24 bytes a packet, a pass takes 240 bytes.
constexpr size_t kPacketsPerPass = 10;
constexpr size_t kPassSize = kPacketsPerPass * 24;

ByteVector StreamOfPasses(size_t passes)
{
    ScopeStreamBuilder stream(TraceHeader());
    for (uint64_t pass = 0; pass < passes; ++pass)
    {
        stream.Stage(WyxGpuScopeStageRender, WyxGpuScopeEventHeader, {pass, pass});
        for (uint32_t draw = 1; draw <= kPacketsPerPass - 2; ++draw)
            stream.Drawcall(WyxGpuScopeStageRender, WyxGpuScopeDrawtypeDraw, draw, {pass, draw});
        stream.Stage(WyxGpuScopeStageRender, WyxGpuScopeEventFooter, {pass, pass});
    }
    return stream.Bytes();
}

// Returns how often that allocated.
uint64_t Parse(const ByteVector& stream)
{
    // Counting starts before the parser exists, so its creation is included, for a short stream as
    // for a long one.
    const uint64_t before = AllocationCount();
    PacketCounter counter;
    const auto parser = GPUScopeParser::Create(kGpuScopeApiWyx, kRenderer);
    parser->SetCallback(&counter);
    Require(parser->Parse(stream.data(), stream.size()), "the stream did not parse");
    // The integer division drops a remainder smaller than a pass, so only whole passes count: 480
    // bytes call for 2 * 10 = 20 packets.
    Require(counter.packets == stream.size() / kPassSize * kPacketsPerPass, "packets are missing");
    return AllocationCount() - before;
}

void MeasureParser()
{
    // 67,108,864 / 240 gives 279,620 whole passes. The extra one takes the stream past 64 MiB, to
    // 2,796,210 packets.
    const ByteVector stream = StreamOfPasses(kStreamSize / kPassSize + 1);
    ByteVector copy(stream.size());
    const auto copyStream = [&] {
        std::memcpy(copy.data(), stream.data(), stream.size());
        // Without this the compiler could drop the memcpy, as nothing reads the copy.
        benchmark::DoNotOptimize(copy.data());
    };
    Report("scope parser: 64 MiB of packets / memcpy", TimeRatio([&] { Parse(stream); }, copyStream, kRounds), 10);
    // At a ratio of 1, millions of packets cost no more allocations than ten do. The short stream
    // is built before its Parse starts to count, so building it does not weigh in.
    Report("scope parser: allocations for 64 MiB / for ten packets",
           static_cast<double>(Parse(stream)) / static_cast<double>(Parse(StreamOfPasses(1))), 1);
}

// Builds the capture up front, so that only the processing is timed. The returned function owns
// the capture but refers to `data`, which has to outlive it. MeasureProcessor clears `data`
// between runs, because the check wants exactly `chunks` headers.
std::function<void()> ProcessingOf(size_t chunks, KVR::TraceData& data)
{
    const ScopeStreamBuilder frame = BinnedFrameStream(TraceHeader());
    CaptureBuilder builder;
    for (size_t i = 0; i < chunks; ++i)
        builder.Chunk(1, frame);
    return [chunks, &data, capture = builder.Bytes()] {
        GLESTraceProcessor(nullptr, kRenderer, {})
            .ProcessTrace({}, kGpuScopeApiWyx, capture.data(), capture.size(), data);
        Require(data[1].headers.size() == chunks, "chunks are missing");
    };
}

// A chunk whose packets never reach a surface: frame markers wait for one, and draw calls and preemptions share one
// bin. Nothing that the processor does for a packet may grow with the packets before it.
std::function<void()> ProcessingOfOneChunk(size_t rounds, KVR::TraceData& data)
{
    ScopeStreamBuilder stream(TraceHeader());
    for (uint64_t round = 0; round < rounds; ++round)
    {
        const CounterValues now = {round, round};
        stream.Data(WyxGpuScopeMarkerUser, {ZyvDriver::kScopeFrameMarker});
        stream.Drawcall(WyxGpuScopeStageNone, WyxGpuScopeDrawtypeBegin, 0, now)
            .Drawcall(WyxGpuScopeStageNone, WyxGpuScopeDrawtypeDraw, 1, now);
        stream.Drawcall(WyxGpuScopeStagePreempt, WyxGpuScopeDrawtypeBegin, 0, now)
            .WholeStage(WyxGpuScopeStagePreempt, now, now);
    }
    return [rounds, &data, capture = CaptureBuilder().Chunk(1, stream).Bytes()] {
        GLESTraceProcessor(nullptr, kRenderer, {})
            .ProcessTrace({}, kGpuScopeApiWyx, capture.data(), capture.size(), data);
        // A round has two Begins and one Draw, and only the Draw is expected to become a draw
        // call.
        Require(data[1].drawcalls.size() == rounds, "draw calls are missing");
    };
}

void MeasureProcessor()
{
    // Left to itself, malloc keeps the memory of the small run but gives that of the large one back to the kernel.
    // The ratio would then be one of page faults against none.
    mallopt(M_MMAP_MAX, 0);
    // With mmap off, large blocks come from the heap as well, and this keeps its freed top from
    // going back.
    mallopt(M_TRIM_THRESHOLD, INT_MAX);

    KVR::TraceData data;
    const double ratio =
        TimeRatio(ProcessingOf(10 * kFewChunks, data), ProcessingOf(kFewChunks, data), kRounds, [&] { data.clear(); });
    // Linear work gives a ratio of about 10, and 13 leaves some room. Quadratic work would come
    // near 100.
    Report("trace processor: 10,000 chunks / 1,000 chunks", ratio, 13);

    constexpr size_t kFewRounds = 1000;
    const double longerChunk = TimeRatio(ProcessingOfOneChunk(10 * kFewRounds, data),
                                         ProcessingOfOneChunk(kFewRounds, data), kRounds, [&] { data.clear(); });
    Report("trace processor: a chunk of 60,000 packets / of 6,000", longerChunk, 13);
}

}  // namespace

int main()
{
    MeasureParser();
    MeasureProcessor();
    return ExitStatus();
}
