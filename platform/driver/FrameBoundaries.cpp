/*
 * Picks which of the shim's two signals for a delimiter ends the frame, holding the last notice
 * until its mark arrives.
 */
#include "platform/driver/FrameBoundaries.h"

#include <utility>

namespace ZyvDriver::Workstation
{

bool FrameBoundaries::OnCallAhead(ZyvStream::FrameKind kind)
{
    if (kind == ZyvStream::kFrameKindSwapBuffers)
        ++m_swaps;
    const uint32_t assumed = m_swaps > 0 ? ZyvStream::kFrameKindSwapBuffers : ZyvStream::kFrameKindFinish;
    return (kind & m_lastMarker.value_or(assumed)) != 0;
}

bool FrameBoundaries::OnNotice()
{
    m_notice = m_noticesAgreeWithMarks && !IsShimGuessing() ? Notice::Followed : Notice::PassedOver;
    return m_notice == Notice::Followed;
}

FrameBoundaries::Verdict FrameBoundaries::OnMark(uint32_t marker)
{
    const Notice notice = std::exchange(m_notice, Notice::None);
    const bool isClear = (marker & ZyvStream::kFrameKindClear) != 0;
    if (isClear && (notice == Notice::None || IsShimGuessing()))
        return Verdict::NoBoundary;

    // A mark without a notice makes this false, so the next notice is passed over and its mark
    // gives EndsHere. That pair makes it true again, and later notices are followed unless the
    // shim is guessing.
    m_noticesAgreeWithMarks = notice != Notice::None;
    m_lastMarker = marker;
    return notice == Notice::Followed ? Verdict::EndedAtNotice : Verdict::EndsHere;
}

}  // namespace ZyvDriver::Workstation
