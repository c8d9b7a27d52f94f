// Start-up of the data source.
#include "host/collector/StartThread.h"
#include "host/renderstages/Common.h"
#include "host/scope/ThreadName.h"

#include <ZyvProfiler/ZyvProfilerAPI.h>
#include <ZyvProfiler/ZyvProfilerDataProducerGL.h>

#include <exception>
#include <utility>

using namespace CoreUtils;
using RenderStages::kLogTag;

PERFETTO_DEFINE_DATA_SOURCE_STATIC_MEMBERS(GpuRenderingStagesDataSource);

// The objects behind these references are never deleted, so no destructor runs for them at exit.
// That matters most for the threads: destroying a std::thread that is still joinable ends the
// process through std::terminate.
std::thread& GpuRenderingStagesDataSource::sTraceThread = *new std::thread;
std::thread& GpuRenderingStagesDataSource::sPollThread = *new std::thread;
std::string& GpuRenderingStagesDataSource::sDataSourceName = *new std::string;
bool GpuRenderingStagesDataSource::sDataSourceRegistered = false;
bool GpuRenderingStagesDataSource::sPerfettoInitialized = false;
bool GpuRenderingStagesDataSource::sZyvProfilerAPIInitialized = false;
ZyvProfilerInterface* GpuRenderingStagesDataSource::s_pProfilerAPI = nullptr;

namespace
{

constexpr const char* kDataSourceName = "gpu.renderstages";
constexpr const char* kLoggerName = "ZyvPRenderStagesDataProducer";

// Can be called again for the same thread. Nothing here joins or detaches it, so a joinable thread
// is one that an earlier call started, and it is left as it is.
bool EnsureThreadRuns(std::thread& thread, void (*body)(), const char* name)
{
    if (thread.joinable())
        return true;
    thread = ZyvProfiler::StartThread(body);
    if (!thread.joinable())
    {
        LogError(kLogTag, "Cannot create thread %s, so this process will not be traced.", name);
        return false;
    }
    SetThreadName(&thread, name);
    return true;
}

}  // namespace

// The tracing library throws when it cannot create its thread, which would end the application. It is left
// alone after that, since it may be left half set up: the process runs on untraced.
void GpuRenderingStagesDataSource::InitializePerfetto()
{
    static bool tried = false;
    // The flag is set before the attempt, so an attempt that throws counts too and is not
    // repeated.
    if (std::exchange(tried, true))
        return;
    ConfigureLogger();
    perfetto::TracingInitArgs args;
    args.backends = perfetto::kSystemBackend;
    try
    {
        perfetto::Tracing::Initialize(args);
        // Reached only when Initialize did not throw. While this is false,
        // RegisterAsPerfettoDataSource does nothing, so no threads are started either.
        sPerfettoInitialized = true;
    }
    catch (const std::exception& error)
    {
        LogError(kLogTag, "Cannot start the tracing library (%s), so this process will not be traced.", error.what());
    }
}

void GpuRenderingStagesDataSource::ConfigureLogger()
{
    Logger& logger = Logger::GetInstance();
    logger.name = kLoggerName;
    logger.ClearSinks();
    logger.AddSink(std::make_shared<AndroidLogSink>(LogLevel::Info, kLoggerName));
}

// The object outlives a failed attempt, while the flag takes the result of the last one. A later
// call therefore tries again on the same object, and once one has succeeded the rest return at
// once.
bool GpuRenderingStagesDataSource::ZyvProfilerInitialize()
{
    if (sZyvProfilerAPIInitialized)
        return true;
    ZyvProfiler::ZyvProfilerAPI::m_asyncScopeTraceProcessing = true;
    if (s_pProfilerAPI == nullptr)
        s_pProfilerAPI = new ZyvProfilerDataProducerGL;
    sZyvProfilerAPIInitialized = s_pProfilerAPI->Initialize();
    if (!sZyvProfilerAPIInitialized)
        LogError(kLogTag, "ZyvProfilerInterface initialization failed.");
    return sZyvProfilerAPIInitialized;
}

void GpuRenderingStagesDataSource::RegisterAsPerfettoDataSource()
{
    if (sDataSourceRegistered || !sPerfettoInitialized)
        return;

    // The threads come first. Without them a session would pile up results that nobody collects, and never stop.
    LogInfo(kLogTag, "Starting tracing thread");
    // If the first thread cannot be created, the second is not tried. If only the second fails,
    // the first stays and the data source remains unregistered; a later call then finds the first
    // joinable and starts just the missing one.
    if (!EnsureThreadRuns(sTraceThread, &Run, "kpdp/main") || !EnsureThreadRuns(sPollThread, &Poll, "kpdp/poll"))
        return;

    sDataSourceName = kDataSourceName;
    perfetto::DataSourceDescriptor descriptor;
    descriptor.set_name(sDataSourceName);
    Register(descriptor);
    sDataSourceRegistered = true;
}
