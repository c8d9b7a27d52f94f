#include "perfetto/DataSource.h"

#include "platform/perfetto/Instance.h"
#include "platform/perfetto/Producer.h"
#include "platform/perfetto/Report.h"

#include <cstdlib>

namespace perfetto
{

void Tracing::Initialize(const TracingInitArgs& args)
{
    if ((args.backends & kSystemBackend) != 0)
        internal::Producer::Get().Start();
}

namespace internal
{

namespace
{

thread_local bool tInsideTrace = false;
thread_local bool tPacketOpen = false;

// Tolerating this mistake here would leave it to be found on a device.
void RequireNoOpenPacket()
{
    if (!tPacketOpen)
        return;
    ReportError("the previous trace packet is still open");
    std::abort();
}

}  // namespace

bool RegisterDataSource(const DataSourceDescriptor& descriptor, Factory factory)
{
    return Producer::Get().Register(descriptor.name(), factory);
}

void ForEachStartedInstance(Factory factory, const std::function<void(Instance&)>& visit)
{
    if (std::exchange(tInsideTrace, true))
        return;
    for (const std::shared_ptr<Instance>& instance : Producer::Get().Instances())
    {
        if (instance->factory == factory && instance->started)
            visit(*instance);
    }
    tInsideTrace = false;
}

std::unique_ptr<protos::pbzero::TracePacket> BeginPacket(Instance& instance)
{
    RequireNoOpenPacket();
    tPacketOpen = true;
    return std::make_unique<protos::pbzero::TracePacket>([&instance](ProtoWriter& packet) {
        instance.writer.Write(packet);
        tPacketOpen = false;
    });
}

void FlushPackets(Instance& instance)
{
    RequireNoOpenPacket();
    instance.writer.Flush();
}

std::pair<std::unique_lock<std::recursive_mutex>, DataSourceBase*> LockDataSource(Instance& instance)
{
    std::unique_lock lock(instance.mutex);
    return {std::move(lock), instance.source.get()};
}

}  // namespace internal

}  // namespace perfetto
