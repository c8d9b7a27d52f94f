/*
 * Composes two sample streams from the builder's packets, for either the breadth of packet types
 * or a plausible course of time. The first sends one packet of each kind it covers, with a marker
 * for Wyx alone. The second plays a binned frame followed by an unbinned surface, on a tick count
 * that rises from packet to packet.
 */
#include "tests/host/scope/ScopeStreamBuilder.h"

namespace ZyvTest
{

// The numbers used here mean the same in both families, but for the marker of the time sync.
ScopeStreamBuilder EveryPacketStream(const ScopeHeader& header)
{
    const bool isWyx = header.api == kGpuScopeApiWyx;
    const uint32_t timeSync = isWyx ? uint32_t{WyxGpuScopeMarkerTimeSync} : uint32_t{ZyvglGpuScopeMarkerTimeSync};
    const CounterValues values(header.counters.size(), 1000);

    ScopeStreamBuilder stream(header);
    // The last six words are the tick values (4, 5), (6, 5) and (8, 5), low word first. They rise
    // under one high word, so there is no wrap to repair.
    stream.Data(timeSync, {1, 0, 2, 3, 4, 5, 6, 5, 8, 5})
        .Surface({.pointer = 0xAB000000CD, .flags = WyxRenderModeHwVizBinning})
        .Program({0xA, 0xB, 0xC, 0xD, 0xE, 0xF, 0x10})
        .Stage(WyxGpuScopeStageRender, WyxGpuScopeEventHeader, values)
        .Drawcall(WyxGpuScopeStageRender, WyxGpuScopeDrawtypeBegin, 12, values);
    if (isWyx)
        stream.Marker(WyxGpuScopeMarkerNewFrame);
    return stream;
}

ScopeStreamBuilder BinnedFrameStream(const ScopeHeader& header)
{
    uint64_t now = 0;
    // Advances the clock by 10 on each call and gives all counters of a packet the same value. The
    // visibility pass thus begins at 10, draws at 20, is preempted from 30 to 40, draws again at
    // 50 and stores from 60 to 70.
    const auto later = [&] { return CounterValues(header.counters.size(), CoreTicks(now += 10)); };
    ScopeStreamBuilder stream(header);
    const auto stage = [&](uint32_t type) {
        stream.Stage(type, WyxGpuScopeEventHeader, later());
        stream.Stage(type, WyxGpuScopeEventFooter, later());
    };

    stream.TimeSync(1'000'000, 0).Marker(WyxGpuScopeMarkerNewFrame).FrameBoundary();
    stream.Surface({.binCount = 2, .binWidth = 320, .flags = WyxRenderModeHwVizBinning});
    for (const uint32_t pass : {WyxGpuScopeStageVizPass, WyxGpuScopeStageRender, WyxGpuScopeStageRender})
    {
        stream.NewBin().Drawcall(pass, WyxGpuScopeDrawtypeBegin, 0, later());
        if (pass == WyxGpuScopeStageRender)
            stream.Drawcall(pass, WyxGpuScopeDrawtypeClear, 1, later());
        stream.Drawcall(pass, WyxGpuScopeDrawtypeDraw, 2, later());
        stage(WyxGpuScopeStagePreempt);
        stream.Drawcall(pass, WyxGpuScopeDrawtypeDraw, 3, later());
        stage(WyxGpuScopeStageGmemStoreColor);
    }
    stream.Data(WyxGpuScopeMarkerCmdFlush, {1}).Surface();
    stream.Stage(WyxGpuScopeStageRender, WyxGpuScopeEventHeader, later());
    // Nested on purpose between the header and footer of the render stage, so the preemption falls
    // inside it.
    stage(WyxGpuScopeStagePreempt);
    stream.Stage(WyxGpuScopeStageRender, WyxGpuScopeEventFooter, later());
    return stream;
}

}  // namespace ZyvTest
