// The record of which render targets the draws of a snapshot go to.
#pragma once

#include <ZyvProfiler/DriverInterface.h>

#include <array>
#include <vector>

namespace ZyvShim
{

// As the driver describes it. What most of the words mean is the driver's business.
struct RenderTargetDescriptor
{
    using Attachment = std::array<uint32_t, ZyvDriver::kRenderTargetAttachmentWords>;

    std::array<uint32_t, ZyvDriver::kRenderTargetHeaderWords> header = {};
    std::vector<Attachment> attachments;
};

struct RenderTargetSwitch
{
    uint32_t drawCount;  // of the draws that came before
    uint32_t index;      // of the target that is drawn to from here on
};

// Empty outside a snapshot.
struct RenderTargetTracking
{
    std::vector<RenderTargetDescriptor> renderTargets;     // in order of first use; each has attachments
    std::vector<RenderTargetSwitch> renderTargetSwitches;  // oldest first, so the last names the current target
    uint32_t captureDrawCount = 0;
    RenderTargetDescriptor scratch;  // reused, so that a draw to a known target allocates no descriptor
};

}  // namespace ZyvShim
