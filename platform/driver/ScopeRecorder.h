#pragma once

#include "platform/driver/FrameBoundaries.h"
#include "platform/driver/ScopeStream.h"

#include <optional>

namespace ZyvDriver::Workstation
{

// Times the work of the current context and sorts it into frames, passes and stages.
//
// A pass is a run of work on one framebuffer, and a stage a run of one kind of work within it. The system
// puts rendering off, so the recorder waits for it wherever it takes a time: at the end of each stage, and
// in drawcall mode after each draw.
//
// Only whole frames are given out. A host starts afresh on every batch, and finds no draws in a stream that
// begins in the middle of a frame.
class ScopeRecorder
{
public:
    ScopeRecorder(uint32_t mode, std::vector<GpuScopeCounter> counters, FrameProgress progress);

    void BeginWork(Work work);
    void EndWork(Work work);
    void OnFramebufferBound();
    void EndPass();

    // What may end a frame: a delimiter call is about to reach the shim, or the shim tells of one.
    void OnCallAhead(ZyvStream::FrameKind kind);
    void AnnounceDelimiter();
    void MarkDelimiter(uint32_t marker);

    // A stream that stands alone, of the frames completed since the last one. Empty when there are none.
    ScopeWords TakeStream();

private:
    struct Frame
    {
        std::optional<uint32_t> marker;  // missing when the frame's beginning was not seen
        ScopeWords packets{};
        uint32_t passes = 0;
        uint32_t draws = 0;
    };

    void BeginPass();
    void BeginStage(WyxGpuScopeStage stage);
    void EndStage();
    void EndFrame();
    bool IsFrameFull() const;
    bool RecordsDraws() const;
    Clock::time_point TakeTime();
    Clock::time_point WaitForRendering();

    ScopeStreamWriter m_writer;
    FrameBoundaries m_boundaries;
    ScopeWords m_completeFrames;
    Frame m_frame;
    std::optional<GLuint> m_passFramebuffer;  // set while a pass is open
    std::optional<WyxGpuScopeStage> m_stage;
    Clock::time_point m_lastTime;
};

}  // namespace ZyvDriver::Workstation
