// The way from the poll thread to the trace thread.
#pragma once

#include "host/renderstages/Common.h"

namespace RenderStages
{

// Leaves the trace thread asleep, so that it takes a poll's items as one batch.
void QueueWork(WorkItem item);

// Wakes the trace thread if anything is queued.
void AnnounceWork();

// Waits for an announcement and takes all that is queued, oldest first.
std::deque<WorkItem> TakeWork();

}  // namespace RenderStages
