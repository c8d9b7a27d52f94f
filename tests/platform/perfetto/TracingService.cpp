/*
 * Runs the tracing service and its client as child processes and turns the files they write into
 * traces that a test can examine. SetUp has to come first, because it chooses the sockets on which
 * the children and this process meet. A test then starts the service and creates a Recording,
 * which writes a configuration and launches the client. Finish waits for that client to exit,
 * parses its file and fails the test on protocol errors; Stop sends the request beforehand.
 */
#include "tests/platform/perfetto/TracingService.h"

#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <fstream>

namespace ZyvTest
{

namespace
{

constexpr const char* kTraced = ZYV_SOURCE_DIR "/build/tracing-service/bin/traced";
constexpr const char* kClient = ZYV_SOURCE_DIR "/build/tracing-service/bin/perfetto";

constexpr uint32_t kPacketField = 1;
constexpr uint32_t kBufferStatisticsField = 1;
constexpr uint32_t kAbiViolationsField = 9;
constexpr uint32_t kInvalidPacketsField = 10;
constexpr uint32_t kFinalFlushField = 15;
constexpr uint64_t kFinalFlushAnswered = 1;

// How long the service waits for a stop's acknowledgement unless a recording asks otherwise.
constexpr std::chrono::seconds kUsualStopTimeout{5};

// The statics do their work on the first call and last until the process ends, so later calls
// change nothing. The folder comes first because the variables refer to it.
void ChooseSockets()
{
    static const TemporaryFolder folder;
    static const ScopedVariable producer("PERFETTO_PRODUCER_SOCK_NAME", folder.Path() / "producer");
    static const ScopedVariable consumer("PERFETTO_CONSUMER_SOCK_NAME", folder.Path() / "consumer");
}

// The service's description of its state, or nothing when it does not answer.
std::optional<std::string> QueryService()
{
    ChildProcess query({kClient, "--query", "--long"});
    return query.Wait() == 0 ? std::optional(query.Output()) : std::nullopt;
}

// A service that does not answer counts as one without the source. The name is looked for anywhere
// in the answer, so a longer name that contains it matches too.
bool IsOfferedTo(const std::string& dataSource)
{
    return QueryService().value_or("").find(dataSource) != std::string::npos;
}

}  // namespace

void TracingServiceTest::SetUp()
{
    if (!std::filesystem::exists(kTraced) || !std::filesystem::exists(kClient))
        GTEST_SKIP() << "The tracing service is missing; scripts/get-tracing-service fetches it.";
    ChooseSockets();
}

void TracingServiceTest::StartService()
{
    m_service.emplace(std::vector<std::string>{kTraced});
    // A running process is not yet listening on its sockets, so this polls until a query is
    // answered.
    ASSERT_TRUE(WaitFor([] { return QueryService().has_value(); })) << m_service->Output();
}

void TracingServiceTest::FreezeService()
{
    m_service->Signal(SIGSTOP);
    // The signal takes effect at some later moment. Waiting with WUNTRACED until the child has
    // stopped keeps it from emptying memory that a test is about to fill.
    ASSERT_EQ(waitpid(m_service->Pid(), nullptr, WUNTRACED), m_service->Pid());
}

void TracingServiceTest::ThawService()
{
    m_service->Signal(SIGCONT);
}

bool TracingServiceTest::IsOffered(const std::string& dataSource)
{
    return IsOfferedTo(dataSource);
}

// The text lives on the heap because the readers point into it: moving this object moves the
// pointer and leaves the text where it is.
RecordedTrace::RecordedTrace(const std::filesystem::path& file) : m_bytes(std::make_unique<std::string>(ReadText(file)))
{
    for (const ProtoReader::Field& field : ProtoReader(*m_bytes).Repeated(kPacketField))
    {
        const ProtoReader packet(field.text);
        // Statistics can occur several times in a file. Each replaces the one before, so the last
        // are judged.
        if (packet.Has(PacketField::kStatistics))
            m_statistics = packet.Nested(PacketField::kStatistics);
        if (packet.Has(PacketField::kRenderStageEvent) || packet.Has(PacketField::kVulkanApiEvent))
            m_packets.push_back(packet);
    }
}

void RecordedTrace::ExpectNoProtocolErrors() const
{
    // Returns from this function on failure, which protects the accesses to the optional below.
    ASSERT_TRUE(m_statistics && m_statistics->Has(kBufferStatisticsField)) << "the trace has no statistics";
    EXPECT_EQ(m_statistics->Nested(kBufferStatisticsField).Number(kAbiViolationsField), 0U);
    EXPECT_EQ(m_statistics->Number(kInvalidPacketsField), 0U);
}

bool RecordedTrace::FinalFlushWasAnswered() const
{
    return m_statistics && m_statistics->Number(kFinalFlushField) == kFinalFlushAnswered;
}

Recording::Recording(const std::string& dataSource, const std::string& moreConfig, bool waitToBegin)
    : m_dataSource(dataSource)
{
    const std::filesystem::path config = m_folder.Path() / "config";
    std::ofstream(config) << "buffers { size_kb: 32768 }\n"
                          << "data_sources { config { name: \"" << dataSource << "\" } }\n"
                          << "data_source_stop_timeout_ms: " << 2 * std::chrono::milliseconds(kDeadline).count() << "\n"
                          << moreConfig << "\n";
    // The number 1 after --notify-fd is standard output, so the start signal lands in the output
    // that HasBegun searches.
    m_client.emplace(
        std::vector<std::string>{kClient, "--txt", "-c", config, "-o", m_folder.Path() / "trace", "--notify-fd", "1"});

    if (waitToBegin)
    {
        EXPECT_TRUE(WaitFor([&] { return HasBegun(); })) << m_client->Output();
    }
}

// The client reports a successful start with a zero byte.
bool Recording::HasBegun() const
{
    // Searches for a character on purpose: the string literal "\0" would count as empty text and
    // be found at once.
    return m_client->Output().find('\0') != std::string::npos;
}

std::string Recording::WithSharedMemory(int sizeKb, int pageSizeKb)
{
    return "producers { producer_name: \"" + std::string(program_invocation_name) +
           "\" shm_size_kb: " + std::to_string(sizeKb) + " page_size_kb: " + std::to_string(pageSizeKb) + " }\n";
}

RecordedTrace Recording::SoFar() const
{
    return RecordedTrace(m_folder.Path() / "trace");
}

void Recording::RequestStop()
{
    // Taken before the signal is sent, so the measured time covers the whole stop.
    m_stopRequested = std::chrono::steady_clock::now();
    m_client->Signal(SIGINT);
}

RecordedTrace Recording::Finish()
{
    EXPECT_EQ(m_client->Wait(), 0) << m_client->Output();
    // Without its producer the service decides alone, and may then take its time.
    const auto stopTime = std::chrono::steady_clock::now() - m_stopRequested.value_or(std::chrono::steady_clock::now());
    // A recording that ended by itself has no request time, and its stop time comes out near zero.
    // A stop of six seconds fails while the source is still offered, but passes once its producer
    // has gone. The service is queried only after such a slow stop.
    if (stopTime >= kUsualStopTimeout && IsOfferedTo(m_dataSource))
        ADD_FAILURE() << "the stop came late";
    RecordedTrace trace = SoFar();
    trace.ExpectNoProtocolErrors();
    return trace;
}

RecordedTrace Recording::Stop()
{
    RequestStop();
    return Finish();
}

}  // namespace ZyvTest
