#pragma once

#include "perfetto/DataSource.h"
#include "platform/perfetto/TraceWriter.h"

#include <atomic>

namespace perfetto::internal
{

// A data source's part in one recording. A Trace call in progress keeps it alive beyond its stop.
struct Instance
{
    Instance(Factory type, const SetupCommand& setup, const std::shared_ptr<ServiceConnection>& owner,
             std::shared_ptr<SharedMemory> memory, uint16_t writerId)
        : factory(type),
          id(setup.instanceId),
          connection(owner),
          writer(owner, std::move(memory), writerId, setup.targetBuffer),
          source(type())
    {
    }

    const Factory factory;
    const uint64_t id;  // unique on its connection only
    const std::shared_ptr<ServiceConnection> connection;
    TraceWriter writer;

    std::atomic<bool> started = false;
    bool stopRequested = false;             // OnStop has been called; for the producer's thread only
    std::atomic<bool> stopAllowed = false;  // the data source has written all that it wanted to

    std::recursive_mutex mutex;              // guards `source`; outermost
    std::unique_ptr<DataSourceBase> source;  // null once stopped
};

}  // namespace perfetto::internal
