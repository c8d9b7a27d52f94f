#include "platform/driver/ScopeRecorder.h"

#include "platform/driver/System.h"
#include "protocol/Records.h"

#include <algorithm>

namespace ZyvDriver::Workstation
{

namespace
{

// A frame that no delimiter ends is cut at these sizes, and frames that nobody collects are dropped.
constexpr uint32_t kMaxFramePasses = 1024;
constexpr size_t kMaxFrameWords = size_t{1} << 20;
constexpr size_t kMaxWaitingWords = 4 * kMaxFrameWords;

// A host counts in whole microseconds. Times this far apart stay apart, however they are rounded.
constexpr std::chrono::microseconds kMinimumStep{2};

WyxGpuScopeStage StageOf(Work work)
{
    switch (work)
    {
    case Work::Blit: return WyxGpuScopeStageBlit;
    case Work::Dispatch: return WyxGpuScopeStageAsyncCompute;
    default: return WyxGpuScopeStageRender;
    }
}

}  // namespace

ScopeRecorder::ScopeRecorder(uint32_t mode, std::vector<GpuScopeCounter> counters, FrameProgress progress)
    : m_writer(mode, std::move(counters)), m_boundaries(progress.swaps)
{
    if (!progress.isMidFrame)
        m_frame.marker = kScopeFrameMarker;
}

void ScopeRecorder::BeginWork(Work work)
{
    if (IsFrameFull())
        EndFrame();
    if (!m_passFramebuffer)
        BeginPass();
    if (m_stage != StageOf(work))
        BeginStage(StageOf(work));
    if (RecordsDraws())
        m_writer.WriteDrawBegin(m_frame.packets, StageOf(work), TakeTime());
}

// A host makes no record of a blit, so it takes no id.
void ScopeRecorder::EndWork(Work work)
{
    if (RecordsDraws() && work != Work::Blit)
        m_writer.WriteDraw(m_frame.packets, StageOf(work), work, ++m_frame.draws, WaitForRendering());
}

void ScopeRecorder::OnFramebufferBound()
{
    if (m_passFramebuffer && m_passFramebuffer != BoundDrawFramebuffer())
        EndPass();
}

void ScopeRecorder::EndPass()
{
    EndStage();
    m_passFramebuffer.reset();
}

void ScopeRecorder::OnCallAhead(ZyvStream::FrameKind kind)
{
    if (m_boundaries.OnCallAhead(kind))
        EndFrame();
}

void ScopeRecorder::AnnounceDelimiter()
{
    if (m_boundaries.OnNotice())
        EndFrame();
}

void ScopeRecorder::MarkDelimiter(uint32_t marker)
{
    const FrameBoundaries::Verdict verdict = m_boundaries.OnMark(marker);
    if (verdict == FrameBoundaries::Verdict::EndsHere)
        EndFrame();
    if (verdict != FrameBoundaries::Verdict::NoBoundary)
        m_frame.marker = marker;
}

ScopeWords ScopeRecorder::TakeStream()
{
    // The shim comes here first in every delimiter call.
    m_boundaries.OnNextCall();
    return m_completeFrames.empty() ? ScopeWords() : m_writer.MakeStream(std::exchange(m_completeFrames, {}));
}

void ScopeRecorder::BeginPass()
{
    const RenderTarget target = DescribeDrawFramebuffer();
    m_passFramebuffer = target.header.framebuffer;
    ++m_frame.passes;
    ScopeStreamWriter::WriteSurface(m_frame.packets, target);
}

void ScopeRecorder::BeginStage(WyxGpuScopeStage stage)
{
    EndStage();
    m_stage = stage;
    m_writer.WriteStageBegin(m_frame.packets, stage, TakeTime());
}

void ScopeRecorder::EndStage()
{
    if (const std::optional<WyxGpuScopeStage> stage = std::exchange(m_stage, std::nullopt))
        m_writer.WriteStageEnd(m_frame.packets, *stage, WaitForRendering());
}

void ScopeRecorder::EndFrame()
{
    EndPass();
    const Frame frame = std::exchange(m_frame, {.marker = kScopeFrameMarker});
    if (frame.packets.empty() || m_completeFrames.size() > kMaxWaitingWords)
        return;
    if (frame.marker)
        ScopeStreamWriter::WriteFrameStart(m_completeFrames, *frame.marker);
    m_completeFrames.insert(m_completeFrames.end(), frame.packets.begin(), frame.packets.end());
}

bool ScopeRecorder::IsFrameFull() const
{
    return m_frame.packets.size() >= kMaxFrameWords || (!m_passFramebuffer && m_frame.passes >= kMaxFramePasses);
}

bool ScopeRecorder::RecordsDraws() const
{
    return m_writer.Mode() == ZyvStream::kScopeModeDrawcalls;
}

// Waits out the minimum step rather than adding it, so that the times never run ahead of the clock.
Clock::time_point ScopeRecorder::TakeTime()
{
    const Clock::time_point earliest = m_lastTime + kMinimumStep;
    while (m_lastTime < earliest)
        m_lastTime = Clock::now();
    return m_lastTime;
}

Clock::time_point ScopeRecorder::WaitForRendering()
{
    CallSystem<Entry::glFinish>();
    return TakeTime();
}

}  // namespace ZyvDriver::Workstation
