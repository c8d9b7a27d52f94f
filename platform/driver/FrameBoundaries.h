#pragma once

#include "protocol/FrameKind.h"

#include <cstdint>
#include <optional>

namespace ZyvDriver::Workstation
{

// How far a context has come.
struct FrameProgress
{
    uint64_t swaps = 0;
    bool isMidFrame = false;  // something has been rendered since the last swap
};

// Decides where frames end.
//
// The shim tells of a delimiter twice: with a notice before it forwards the call, and with a mark after it. Ours
// decides both at once, as the call begins; where a shim gives one without the other, the marks are followed. And
// until a program has swapped twice, the shim may take the program's clears for the delimiter.
class FrameBoundaries
{
public:
    enum class Verdict
    {
        NoBoundary,
        EndedAtNotice,
        EndsHere,
    };

    explicit FrameBoundaries(uint64_t swaps) : m_swaps(swaps) {}

    // The application makes a call that the shim has not seen yet. It ends the frame if it is of the kind last
    // marked. Before any mark that is a swap, or glFinish in a program that does not swap.
    bool OnCallAhead(ZyvStream::FrameKind kind);

    // Whether the frame ends here.
    bool OnNotice();

    Verdict OnMark(uint32_t marker);

    // Another delimiter call begins, so no mark will follow the last notice.
    void OnNextCall() { m_notice = Notice::None; }

private:
    enum class Notice
    {
        None,
        PassedOver,
        Followed,
    };

    bool IsShimGuessing() const { return m_swaps == 1; }

    uint64_t m_swaps;
    Notice m_notice = Notice::None;  // of the call in progress
    bool m_noticesAgreeWithMarks = true;
    std::optional<uint32_t> m_lastMarker;
};

}  // namespace ZyvDriver::Workstation
