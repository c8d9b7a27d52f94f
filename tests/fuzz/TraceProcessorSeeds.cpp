/*
 * Builds capture buffers for the trace-processor fuzzer, two for each pair of option set and
 * stream version: a plain binned frame, and three chunks with a preemption across the first
 * boundary. That makes 2 x 4 x 2 = 16 seeds.
 */
#include "tests/fuzz/Seeds.h"
#include "tests/host/scope/ScopeStreamBuilder.h"

using namespace ZyvTest;

std::vector<std::vector<uint8_t>> MakeSeeds()
{
    // The fuzzer reads its three options from bits 0 to 2 of the first byte, so 7 sets them all.
    constexpr uint32_t kEveryOption = 7;
    constexpr uint32_t kNoOption = 0;
    std::vector<std::vector<uint8_t>> seeds;
    for (const uint32_t options : {kEveryOption, kNoOption})
    {
        for (const uint32_t version : {8, 15, 16, 17})
        {
            const ScopeHeader oneCounter = {.version = version, .scopeMode = ZyvStream::kScopeModeDrawcalls};
            ScopeHeader twoCounters = oneCounter;
            twoCounters.counters.push_back(kAlwaysOnClockCounter);
            seeds.push_back(CaptureBuilder(options).Chunk(1, BinnedFrameStream(oneCounter)).Bytes());

            // A preemption that outlasts its chunk, into one with other counters.
            ScopeStreamBuilder preempted = EveryPacketStream(oneCounter);
            preempted.WholeStage(WyxGpuScopeStagePreempt, {2000}, {3000});
            ScopeStreamBuilder resumed(twoCounters);
            // Two values, because this chunk's header has one counter more than the chunk before.
            resumed.Stage(WyxGpuScopeStageRender, WyxGpuScopeEventFooter, {4000, 4000});
            seeds.push_back(CaptureBuilder(options)
                                .Chunk(1, preempted)
                                .Chunk(1, resumed)
                                .Chunk(2, EveryPacketStream(twoCounters))
                                .Bytes());
        }
    }
    return seeds;
}
