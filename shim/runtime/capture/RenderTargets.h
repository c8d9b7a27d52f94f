// Comparing render targets, and following which of them the draws of a snapshot go to.
#pragma once

#include "shim/runtime/state/RenderTargetTracking.h"

namespace ZyvShim
{

enum class TargetComparison
{
    Same,
    Different,
};

// Two targets are the same when their headers agree, or their attachments at any one position.
TargetComparison CompareRenderTargets(const RenderTargetDescriptor& a, const RenderTargetDescriptor& b);

// Counts a draw of the current context, and notes its target if that has changed.
void TrackDraw(RenderTargetTracking& tracking);

}  // namespace ZyvShim
