// Data sources: what a program offers to the tracing service. Each recording that enables one gets an instance
// of its own, which is created, called back and destroyed on one background thread.
#pragma once

#include "TracePacket.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>

// The client library keeps each type's state in static members that these declare and define. We need none.
#define PERFETTO_DECLARE_DATA_SOURCE_STATIC_MEMBERS(...) static_assert(std::is_class_v<__VA_ARGS__>)
#define PERFETTO_DEFINE_DATA_SOURCE_STATIC_MEMBERS(...) static_assert(std::is_class_v<__VA_ARGS__>)

namespace perfetto
{

enum BackendType : uint32_t
{
    kSystemBackend = 2,
};

struct TracingInitArgs
{
    uint32_t backends = 0;
};

class Tracing
{
public:
    // Starts looking for the service in the background. Later calls do nothing. Throws std::system_error when
    // the thread that does so cannot be created, and Register then returns false.
    static void Initialize(const TracingInitArgs& args);
};

class DataSourceDescriptor
{
public:
    const std::string& name() const { return m_name; }
    void set_name(const std::string& name) { m_name = name; }

private:
    std::string m_name;
};

class DataSourceConfig
{
public:
    DataSourceConfig(std::string name, uint32_t durationMs, uint64_t sessionId)
        : m_name(std::move(name)), m_durationMs(durationMs), m_sessionId(sessionId)
    {
    }

    const std::string& name() const { return m_name; }
    uint32_t trace_duration_ms() const { return m_durationMs; }  // 0 when open-ended
    uint64_t tracing_session_id() const { return m_sessionId; }

private:
    std::string m_name;
    uint32_t m_durationMs;
    uint64_t m_sessionId;
};

// The callbacks run with the instance's lock held, so they must not wait for a thread that may take it.
class DataSourceBase
{
public:
    struct SetupArgs
    {
        const DataSourceConfig* config = nullptr;  // valid during the call only
    };

    struct StartArgs
    {
    };

    class StopArgs
    {
    public:
        // Puts the stop off until the returned closure is called, from any thread.
        virtual std::function<void()> HandleStopAsynchronously() const = 0;

    protected:
        ~StopArgs() = default;
    };

    virtual ~DataSourceBase() = default;
    virtual void OnSetup(const SetupArgs&) {}
    virtual void OnStart(const StartArgs&) {}
    virtual void OnStop(const StopArgs&) {}  // may come without OnStart
};

// Holds an instance's lock, which is recursive. It is invalid when the instance has gone.
template <typename T>
class LockedHandle
{
public:
    LockedHandle(std::unique_lock<std::recursive_mutex> lock, T* object) : m_lock(std::move(lock)), m_object(object) {}

    bool valid() const { return m_lock.owns_lock() && m_object != nullptr; }
    explicit operator bool() const { return valid(); }
    T* operator->() { return m_object; }
    T& operator*() { return *m_object; }

private:
    std::unique_lock<std::recursive_mutex> m_lock;
    T* m_object;
};

namespace internal
{

struct Instance;

// Creates the object of one instance. Its address also identifies the data-source type.
using Factory = std::unique_ptr<DataSourceBase> (*)();

// What DataSource<T> does regardless of T.
bool RegisterDataSource(const DataSourceDescriptor& descriptor, Factory factory);
void ForEachStartedInstance(Factory factory, const std::function<void(Instance&)>& visit);
std::unique_ptr<protos::pbzero::TracePacket> BeginPacket(Instance& instance);
void FlushPackets(Instance& instance);
std::pair<std::unique_lock<std::recursive_mutex>, DataSourceBase*> LockDataSource(Instance& instance);

}  // namespace internal

struct DefaultDataSourceTraits
{
};

template <typename T, typename Traits = DefaultDataSourceTraits>
class DataSource : public DataSourceBase
{
public:
    // One instance, for the length of a Trace call. A thread has one packet open at a time: NewTracePacket and
    // Flush abort while the previous one is, as the client library's do.
    class TraceContext
    {
    public:
        using TracePacketHandle = protozero::MessageHandle<protos::pbzero::TracePacket>;

        TraceContext(TraceContext&&) noexcept = default;

        // The packet is dropped when the shared memory is full; writing never waits for the service.
        TracePacketHandle NewTracePacket() { return TracePacketHandle(internal::BeginPacket(m_instance)); }

        // Hands what has been written to the service.
        void Flush() { internal::FlushPackets(m_instance); }

        LockedHandle<T> GetDataSourceLocked() const
        {
            auto [lock, source] = internal::LockDataSource(m_instance);
            return {std::move(lock), static_cast<T*>(source)};
        }

    private:
        friend DataSource;
        explicit TraceContext(internal::Instance& instance) : m_instance(instance) {}

        internal::Instance& m_instance;
    };

    // False before Tracing::Initialize. Registering a type again changes nothing.
    static bool Register(const DataSourceDescriptor& descriptor)
    {
        return internal::RegisterDataSource(descriptor, &Create);
    }

    // Calls `write` on this thread for each instance, from its OnStart until its stop is complete. A call inside
    // another does nothing.
    template <typename Write>
    static void Trace(Write write)
    {
        internal::ForEachStartedInstance(&Create, [&](internal::Instance& instance) { write(TraceContext(instance)); });
    }

private:
    static std::unique_ptr<DataSourceBase> Create() { return std::make_unique<T>(); }
};

}  // namespace perfetto
