#pragma once

#include "platform/perfetto/Instance.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace perfetto::internal
{

// This process as the tracing service sees it. Its thread keeps a connection, offers the registered data sources
// and carries out the service's commands. It is never destroyed, since that thread runs until the process ends.
class Producer
{
public:
    static Producer& Get();

    // Throws std::system_error when its thread cannot be created.
    void Start();
    bool Register(const std::string& name, Factory factory);
    std::vector<std::shared_ptr<Instance>> Instances();

private:
    struct DataSourceType
    {
        std::string name;
        Factory factory;
    };

    [[noreturn]] void Run(const std::string& socketPath, const std::string& name);
    void Serve();
    void WaitForEvents();
    void OfferNewTypes();
    void ForgetConnection();

    void Handle(const SetupTracingCommand& command);
    void Handle(const SetupCommand& command);
    void Handle(const StartCommand& command);
    void Handle(const FlushCommand& command);
    void Handle(const StopCommand& command);

    void RequestStop(const std::shared_ptr<Instance>& instance);
    void CompleteAllowedStops();

    std::vector<DataSourceType> Types();
    Factory FindFactory(const std::string& name);
    std::shared_ptr<Instance> FindInstance(uint64_t id);
    uint16_t NewWriterId();

    Wakeup m_wakeup;

    std::mutex m_mutex;  // guards the next three; innermost
    bool m_started = false;
    std::vector<DataSourceType> m_types;
    std::vector<std::shared_ptr<Instance>> m_instances;  // those of a lost connection too, until they have stopped

    // For the producer's thread only.
    std::shared_ptr<ServiceConnection> m_connection;
    std::shared_ptr<SharedMemory> m_memory;
    size_t m_offeredTypes = 0;
    uint16_t m_lastWriterId = 0;
};

}  // namespace perfetto::internal
