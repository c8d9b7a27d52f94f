/*
 * Sets a connection's two atomic states and logs real transitions by name. Both setters go through
 * Move, which swaps the value first and then compares, so setting the same state again stays
 * silent.
 */
#include "host/collector/connection/ConnectionRecord.h"

#include "host/collector/LogTags.h"
#include "host/scope/Logger.h"

#include <span>

namespace ZyvProfiler
{
namespace
{

// Indexed by the enumerator's value, so the order must match WyxConnectionState: Ready is 2 and
// gives "WYXReady".
constexpr const char* kConnectionStateNames[] = {"WYXDisconnected", "WYXConnected", "WYXReady",
                                                 "WYXCapturing",    "WYXCaptured",  "WYXNotAvailable"};
constexpr const char* kCaptureBufferStateNames[] = {"EMPTY", "FILLING", "CAPTURED"};

template <typename State>
void Move(std::atomic<State>& variable, State state, uint32_t pid, const char* label,
          std::span<const char* const> names)
{
    // The exchange stores and fetches in one step, so threads racing here each log the state they
    // really replaced.
    const auto from = static_cast<int32_t>(variable.exchange(state));
    const auto to = static_cast<int32_t>(state);
    const auto nameOf = [names](size_t value) { return value < names.size() ? names[value] : "Unknown"; };
    if (from != to)
    {
        CoreUtils::LogInfo(kConnectionTag, "[pid:%u] Moving %s from %s (%d) to %s (%d).", pid, label, nameOf(from),
                           from, nameOf(to), to);
    }
}

}  // namespace

void ConnectionRecord::SetState(WyxConnectionState state)
{
    Move(wyxConnectionState, state, pid, "wyxConnectionState", kConnectionStateNames);
}

void ConnectionRecord::SetState(CaptureBufferState state)
{
    Move(captureBufferState, state, pid, "captureBufferState", kCaptureBufferStateNames);
}

}  // namespace ZyvProfiler
