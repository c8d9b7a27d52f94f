// The way from the poll thread to the trace thread.
#pragma once

#include "host/renderstages/Common.h"
#include "host/renderstages/Sessions.h"

namespace RenderStages
{

// Converts and queues what a poll or a stop of the trace gave. The final results of a trace that ended with the stops
// up to lastStop go only to their sessions; kNoStop means to every session.
void QueueResults(const ZyvProfiler::RenderingStagesData& data, StopNumber lastStop);

// Leaves the trace thread asleep, so that it takes a poll's items as one batch.
void QueueWork(WorkItem item);

// Wakes the trace thread if anything is queued.
void AnnounceWork();

// Waits for an announcement and takes all that is queued, oldest first.
std::deque<WorkItem> TakeWork();

}  // namespace RenderStages
