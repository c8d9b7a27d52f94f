// What the two threads ask about the tracing sessions.
#pragma once

#include <chrono>
#include <cstdint>

namespace RenderStages
{

// Sleeps until there is a session that has started and whose stop is not complete.
void IdleWhileNoSessionIsOutstanding();

// Whether a session has been waiting at least that long for its stop to be completed. True makes the caller
// responsible for every stop so far: it has to queue a last-packet marker.
bool ClaimStopsWaitingFor(std::chrono::milliseconds duration);

// Results that start before this are of no session's: the set-up of the earliest session that is still there.
int64_t StartOfEarliestSession();

}  // namespace RenderStages
