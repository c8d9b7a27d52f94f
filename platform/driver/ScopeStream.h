// Writing the GPU scope stream: API family 1, version 17.
#pragma once

#include "platform/driver/Clock.h"
#include "platform/driver/RenderTarget.h"
#include "platform/driver/Work.h"
#include "protocol/GpuScopeCounter.h"
#include "protocol/GpuScopeEnums.h"

#include <vector>

namespace ZyvDriver::Workstation
{

using ScopeWords = std::vector<uint32_t>;

// Of the counters asked for, the two timestamp counters run; any other stays at 0.
class ScopeStreamWriter
{
public:
    ScopeStreamWriter(uint32_t mode, std::vector<GpuScopeCounter> counters);

    uint32_t Mode() const { return m_mode; }

    // Puts the header and a time-sync packet in front of the packets.
    ScopeWords MakeStream(const ScopeWords& packets) const;

    // Makes the next surface the first of a frame. `marker` tells the host which delimiter began it.
    static void WriteFrameStart(ScopeWords& out, uint32_t marker);
    static void WriteSurface(ScopeWords& out, const RenderTarget& target);

    void WriteStageBegin(ScopeWords& out, WyxGpuScopeStage stage, Clock::time_point time) const;
    void WriteStageEnd(ScopeWords& out, WyxGpuScopeStage stage, Clock::time_point time) const;
    void WriteDrawBegin(ScopeWords& out, WyxGpuScopeStage stage, Clock::time_point time) const;
    void WriteDraw(ScopeWords& out, WyxGpuScopeStage stage, Work work, uint32_t drawId, Clock::time_point time) const;

private:
    void WriteTimeSync(ScopeWords& out) const;
    void WriteTimed(ScopeWords& out, uint32_t packet, WyxGpuScopeStage stage, uint32_t detail,
                    Clock::time_point time) const;

    uint32_t m_mode;
    std::vector<GpuScopeCounter> m_counters;

    // One pair of readings serves the whole session, so that all its buffers convert alike and passes of
    // two buffers cannot overlap.
    Clock::time_point m_syncTime = Clock::now();
    std::chrono::system_clock::time_point m_syncWallTime = std::chrono::system_clock::now();
};

}  // namespace ZyvDriver::Workstation
