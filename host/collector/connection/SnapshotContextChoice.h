#pragma once

#include <ZyvProfiler/ShimListeners.h>

#include <cstdint>
#include <map>

namespace ZyvProfiler
{

// The latest report of each context of a process, by the shim's context id.
using ContextActivityMap = std::map<uint32_t, KVR::WyxClientActivityCounts>;

// The id of the context that most plausibly draws the application's frames, or 0 when there is none.
// `verbose` logs the reasoning.
uint32_t ChooseSnapshotContext(const ContextActivityMap& contexts, bool verbose);

}  // namespace ZyvProfiler
