/*
 * Holds a queue and a flag under one mutex: items pile up unannounced until the flag is raised,
 * and the reader then takes them all.
 */
#include "host/renderstages/WorkQueue.h"

std::deque<GpuRenderingStagesTracePacket>& GpuRenderingStagesDataSource::sWorkQueue =
    *new std::deque<GpuRenderingStagesTracePacket>;
std::mutex& GpuRenderingStagesDataSource::sWorkMutex = *new std::mutex;
std::condition_variable& GpuRenderingStagesDataSource::sWorkCondVar = *new std::condition_variable;
bool GpuRenderingStagesDataSource::sWorkAvailable = false;

namespace RenderStages
{

void QueueWork(WorkItem item)
{
    const std::lock_guard lock(DataSource::sWorkMutex);
    DataSource::sWorkQueue.push_back(std::move(item));
}

void AnnounceWork()
{
    const std::lock_guard lock(DataSource::sWorkMutex);
    // Without this the reader would wake up for an empty batch.
    if (DataSource::sWorkQueue.empty())
        return;
    DataSource::sWorkAvailable = true;
    DataSource::sWorkCondVar.notify_one();
}

std::deque<WorkItem> TakeWork()
{
    std::unique_lock lock(DataSource::sWorkMutex);
    // Waits for the flag, not for items. An announcement made before the wait began still counts,
    // because the flag stays up until it is lowered here.
    DataSource::sWorkCondVar.wait(lock, [] { return DataSource::sWorkAvailable; });
    DataSource::sWorkAvailable = false;
    return std::exchange(DataSource::sWorkQueue, {});
}

}  // namespace RenderStages
