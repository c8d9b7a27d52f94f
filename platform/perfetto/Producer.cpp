#include "platform/perfetto/Producer.h"

#include "platform/perfetto/Report.h"

#include <pthread.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace perfetto::internal
{

namespace
{

constexpr int kReconnectDelayMs = 250;
constexpr int kNoTimeLimit = -1;

std::string ProducerSocketPath()
{
    if (const char* path = std::getenv("PERFETTO_PRODUCER_SOCK_NAME"))
        return path;
#ifdef __ANDROID__
    return "/dev/socket/traced_producer";
#else
    return access("/run/perfetto", X_OK) == 0 ? "/run/perfetto/traced-producer.sock" : "/tmp/perfetto-producer";
#endif
}

class DeferrableStop final : public DataSourceBase::StopArgs
{
public:
    explicit DeferrableStop(std::function<void()> closure) : m_closure(std::move(closure)) {}

    std::function<void()> HandleStopAsynchronously() const override
    {
        m_deferred = true;
        return m_closure;
    }

    bool IsDeferred() const { return m_deferred; }

private:
    std::function<void()> m_closure;
    mutable bool m_deferred = false;
};

// The service reads the trace out as soon as it has been told, so that comes last.
void CompleteStop(Instance& instance)
{
    {
        const std::lock_guard lock(instance.mutex);
        instance.source.reset();
    }
    instance.writer.Close();
    instance.connection->Call(Method::kNotifyDataSourceStopped,
                              ProtoWriter().Number(StoppedField::kInstanceId, instance.id));
}

// The service tells producers apart by this name, and a recording's configuration picks one by it exactly. Like
// Perfetto's own client, this is the first word of the command line: the program as it was started, so a path
// when it was started by one.
std::string ProducerName()
{
    std::ifstream commandLine("/proc/self/cmdline");
    std::string name;
    std::getline(commandLine, name, '\0');
    return name;
}

}  // namespace

Producer& Producer::Get()
{
    static Producer& producer = *new Producer;
    return producer;
}

// A thread that cannot be created throws std::system_error out of here, as it does out of Perfetto's own client,
// and leaves the producer unstarted.
void Producer::Start()
{
    const std::lock_guard lock(m_mutex);
    if (m_started)
        return;
    if (!m_wakeup.Descriptor().IsOpen())
    {
        ReportError("cannot start the thread that talks to the tracing service");
        return;
    }
    std::thread(&Producer::Run, this, ProducerSocketPath(), ProducerName()).detach();
    m_started = true;
}

bool Producer::Register(const std::string& name, Factory factory)
{
    const std::lock_guard lock(m_mutex);
    if (!m_started)
        return false;
    if (std::none_of(m_types.begin(), m_types.end(), [&](const auto& type) { return type.factory == factory; }))
        m_types.push_back({name, factory});
    m_wakeup.Signal();
    return true;
}

std::vector<std::shared_ptr<Instance>> Producer::Instances()
{
    const std::lock_guard lock(m_mutex);
    return m_instances;
}

void Producer::Run(const std::string& socketPath, const std::string& name)
{
    pthread_setname_np(pthread_self(), "perfetto");
    for (;;)
    {
        m_connection = ServiceConnection::Open(socketPath, name, m_wakeup);
        if (m_connection)
        {
            Serve();
            ForgetConnection();
        }
        WaitForEvents();
        CompleteAllowedStops();
    }
}

void Producer::Serve()
{
    while (m_connection->IsOpen())
    {
        WaitForEvents();
        for (const Command& command : m_connection->Exchange())
            std::visit([this](const auto& known) { Handle(known); }, command);
        OfferNewTypes();
        CompleteAllowedStops();
    }
}

void Producer::WaitForEvents()
{
    pollfd events[] = {{m_wakeup.Descriptor().Get(), POLLIN, 0},
                       m_connection ? m_connection->PollRequest() : pollfd{-1, 0, 0}};
    poll(events, std::size(events), m_connection ? kNoTimeLimit : kReconnectDelayMs);
    m_wakeup.Clear();
}

void Producer::OfferNewTypes()
{
    if (!m_connection->IsReadyForCalls())
        return;
    for (const std::vector<DataSourceType> types = Types(); m_offeredTypes < types.size(); ++m_offeredTypes)
    {
        ProtoWriter descriptor;
        descriptor.Text(DescriptorField::kName, types[m_offeredTypes].name)
            .Number(DescriptorField::kWillNotifyOnStop, 1);
        m_connection->Call(Method::kRegisterDataSource, ProtoWriter().Nested(RegisterField::kDescriptor, descriptor));
    }
}

// The instances keep the old memory mapped until they have stopped.
void Producer::ForgetConnection()
{
    m_connection.reset();
    m_memory.reset();
    m_offeredTypes = 0;
    for (const std::shared_ptr<Instance>& instance : Instances())
        RequestStop(instance);
}

void Producer::Handle(const SetupTracingCommand& command)
{
    m_memory = SharedMemory::Map(m_connection->TakeReceivedDescriptor(), command.pageSizeKb);
    if (m_memory)
        return;
    ReportError("cannot map the tracing service's shared memory");
    m_connection->Close();
}

void Producer::Handle(const SetupCommand& command)
{
    const Factory factory = FindFactory(command.config.name());
    if (factory == nullptr || !m_memory)
        return;
    const auto instance = std::make_shared<Instance>(factory, command, m_connection, m_memory, NewWriterId());
    {
        const std::lock_guard lock(instance->mutex);
        instance->source->OnSetup({&command.config});
    }
    const std::lock_guard lock(m_mutex);
    m_instances.push_back(instance);
}

void Producer::Handle(const StartCommand& command)
{
    const std::shared_ptr<Instance> instance = FindInstance(command.instanceId);
    if (!instance || instance->stopRequested)
        return;
    const std::lock_guard lock(instance->mutex);
    if (!instance->started.exchange(true))
        instance->source->OnStart({});
}

void Producer::Handle(const FlushCommand& command)
{
    for (const uint64_t id : command.instanceIds)
    {
        if (const std::shared_ptr<Instance> instance = FindInstance(id))
            instance->writer.Flush();
    }
    m_connection->Call(Method::kCommitData, ProtoWriter().Number(CommitField::kFlushId, command.flushId));
}

void Producer::Handle(const StopCommand& command)
{
    if (const std::shared_ptr<Instance> instance = FindInstance(command.instanceId))
        RequestStop(instance);
}

void Producer::RequestStop(const std::shared_ptr<Instance>& instance)
{
    if (std::exchange(instance->stopRequested, true))
        return;
    const auto allowStop = [this, weak = std::weak_ptr(instance)] {
        if (const std::shared_ptr<Instance> alive = weak.lock())
            alive->stopAllowed = true;
        m_wakeup.Signal();
    };

    const DeferrableStop stop(allowStop);
    const std::lock_guard lock(instance->mutex);
    instance->source->OnStop(stop);
    if (!stop.IsDeferred())
        allowStop();
}

void Producer::CompleteAllowedStops()
{
    for (const std::shared_ptr<Instance>& instance : Instances())
    {
        if (!instance->stopAllowed)
            continue;
        {
            const std::lock_guard lock(m_mutex);
            std::erase(m_instances, instance);
        }
        CompleteStop(*instance);
    }
}

std::vector<Producer::DataSourceType> Producer::Types()
{
    const std::lock_guard lock(m_mutex);
    return m_types;
}

Factory Producer::FindFactory(const std::string& name)
{
    for (const DataSourceType& type : Types())
    {
        if (type.name == name)
            return type.factory;
    }
    return nullptr;
}

std::shared_ptr<Instance> Producer::FindInstance(uint64_t id)
{
    for (const std::shared_ptr<Instance>& instance : Instances())
    {
        if (instance->connection == m_connection && instance->id == id)
            return instance;
    }
    return nullptr;
}

uint16_t Producer::NewWriterId()
{
    const std::vector<std::shared_ptr<Instance>> instances = Instances();
    const auto hasLastId = [this](const auto& instance) { return instance->writer.Id() == m_lastWriterId; };
    do
    {
        m_lastWriterId = static_cast<uint16_t>(m_lastWriterId % TraceWriter::kMaxId + 1);
    } while (std::any_of(instances.begin(), instances.end(), hasLastId));
    return m_lastWriterId;
}

}  // namespace perfetto::internal
