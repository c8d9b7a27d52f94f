/*
 * Follows which render target the draws go to, as a list of distinct targets and a list of
 * switches that pair a draw number with an index into the first. TrackDraw fills the scratch
 * descriptor from the driver, has NoteRenderTarget match it against the known targets, and only
 * then advances the draw count. A draw whose target cannot be described still counts, so the
 * numbers in later switches stay in step with the draws.
 */
#include "shim/runtime/capture/RenderTargets.h"

#include "shim/runtime/driver/GLState.h"
#include "shim/runtime/driver/SuspendedDriverStates.h"

#include <span>

namespace ZyvShim
{

using namespace ZyvDriver;

namespace
{

// The words that tell targets apart. The others may change while a target stays the same.
constexpr size_t kIdentifyingHeaderWords[] = {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12};
constexpr size_t kIdentifyingAttachmentWords[] = {0, 1, 2, 3, 4, 7, 8};

// What the capture stream calls each of the driver's kinds of target.
constexpr uint32_t kStreamKinds[] = {0, 0, 0, 2, 1, 0, 0, 3};

// No framebuffer has nearly so many. A larger count is not believed.
constexpr uint32_t kMostAttachments = 1024;

// Both spans must reach past the largest index in `words`: 12 for headers, 8 for attachments.
bool AgreeOn(std::span<const size_t> words, std::span<const uint32_t> a, std::span<const uint32_t> b)
{
    return std::ranges::all_of(words, [&](size_t word) { return a[word] == b[word]; });
}

template <typename Array>
bool ReadPart(GLuint framebuffer, RenderTargetPart part, Array& out)
{
    // The driver is told the size of the whole array, so a vector has to have its final length
    // before the call.
    const auto size = static_cast<uint32_t>(std::span(out).size_bytes());
    return CallDriver<Entry::kDrvRenderTargetInfo>(framebuffer, part, size, out.data()) >= 0;
}

bool DescribeRenderTarget(RenderTargetDescriptor& target)
{
    const SuspendedDriverStates suspended;
    const GLuint framebuffer = GetInteger(GL_FRAMEBUFFER_BINDING);
    target.header = {};
    if (!ReadPart(framebuffer, kRenderTargetHeader, target.header))
        return false;

    uint32_t& kind = target.header[kRenderTargetKindWord];
    // Translated in place, so the descriptor holds the stream's number: driver kind 3 becomes 2,
    // and 8 or more becomes 0.
    kind = kind < std::size(kStreamKinds) ? kStreamKinds[kind] : 0;

    const uint32_t count = target.header[kRenderTargetAttachmentCountWord];
    if (count == 0 || count > kMostAttachments)
        return false;
    // The header's count sizes the second read, which is why the header comes first. Assigning
    // also clears what the scratch descriptor kept from an earlier draw.
    target.attachments.assign(count, {});
    return ReadPart(framebuffer, kRenderTargetAttachments, target.attachments);
}

void NoteRenderTarget(RenderTargetTracking& tracking, const RenderTargetDescriptor& target)
{
    std::vector<RenderTargetDescriptor>& known = tracking.renderTargets;
    std::vector<RenderTargetSwitch>& switches = tracking.renderTargetSwitches;
    const auto isSame = [&](const RenderTargetDescriptor& other) {
        return CompareRenderTargets(target, other) == TargetComparison::Same;
    };
    if (!switches.empty() && isSame(known[switches.back().index]))
        return;

    // A search without a match gives the list's size, which is the index that push_back then
    // fills. Draws into A, A, B, A leave two known targets and the switches {0, 0}, {2, 1}, {3,
    // 0}.
    const auto index = static_cast<uint32_t>(std::ranges::find_if(known, isSame) - known.begin());
    if (index == known.size())
        known.push_back(target);
    switches.push_back({tracking.captureDrawCount, index});
}

}  // namespace

TargetComparison CompareRenderTargets(const RenderTargetDescriptor& a, const RenderTargetDescriptor& b)
{
    if (AgreeOn(kIdentifyingHeaderWords, a.header, b.header))
        return TargetComparison::Same;
    // Only equal positions are compared, so an attachment that moved from position 0 to 1 is no
    // match. With an empty list on either side, the headers alone decide.
    for (size_t i = 0; i < std::min(a.attachments.size(), b.attachments.size()); ++i)
    {
        if (AgreeOn(kIdentifyingAttachmentWords, a.attachments[i], b.attachments[i]))
            return TargetComparison::Same;
    }
    return TargetComparison::Different;
}

void TrackDraw(RenderTargetTracking& tracking)
{
    if (DescribeRenderTarget(tracking.scratch))
        NoteRenderTarget(tracking, tracking.scratch);
    ++tracking.captureDrawCount;
}

}  // namespace ZyvShim
