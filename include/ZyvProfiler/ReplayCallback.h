#pragma once

#include <atomic>
#include <functional>
#include <string>

namespace ZyvProfiler
{

// Called on a replay's thread, with the file's path, when it has reached the end. The replay keeps its connection
// until the flag is set, which any thread may do, at once or later. The flag lives until then, or until shutdown.
// The callback must not shut the profiler down or start another replay: both wait for its thread.
using ReplayCallback = std::function<void(const std::string&, std::atomic<bool>&)>;

}  // namespace ZyvProfiler
