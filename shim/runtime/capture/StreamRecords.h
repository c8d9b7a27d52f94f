// The tokens that the shim adds to the driver's capture stream. None of them goes over the socket.
#pragma once

#include "shim/runtime/capture/RenderTargets.h"
#include "shim/runtime/state/PerfMonitor.h"
#include "shim/runtime/state/ProfilerContextState.h"

namespace ZyvShim
{

// Says whose calls follow. Does nothing unless the context is being captured.
void WriteContextRecord(const ProfilerContextState& context);

void WriteCounterRecord(const CounterToken& token);

// A record for each target, then the list of switches.
void WriteRenderTargetRecords(const RenderTargetTracking& tracking, uint32_t contextId);

}  // namespace ZyvShim
