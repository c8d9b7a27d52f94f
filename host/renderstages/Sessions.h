// What the two threads ask about the tracing sessions.
#pragma once

#include <chrono>
#include <cstdint>

namespace RenderStages
{

// Sleeps until there is a session that has started and whose stop is not complete.
void IdleWhileNoSessionIsOutstanding();

// Stops are numbered from 1 in the order in which they come. A last-packet marker completes the stops up to the
// number that it carries, and no later one, whose session may still have results to come.
using StopNumber = uint64_t;
inline constexpr StopNumber kNoStop = 0;

// The latest of the stops that came at least that long ago, or kNoStop when every such stop has been claimed
// already. A number returned makes the caller responsible for those stops: it has to queue a marker for it.
StopNumber ClaimStopsOlderThan(std::chrono::milliseconds age);

// Whether some stop waits to be claimed.
bool StopsAreUnclaimed();

// Results that start before this are of no session's: the set-up of the earliest session that is still there.
int64_t StartOfEarliestSession();

}  // namespace RenderStages
