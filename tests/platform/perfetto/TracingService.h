// The real tracing service and its command-line client, on sockets of this test process's own.
#pragma once

#include "platform/perfetto/ProtoReader.h"
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <memory>

namespace ZyvTest
{

using perfetto::internal::ProtoReader;

// Field numbers of a trace packet.
struct PacketField
{
    enum : uint32_t
    {
        kTimestamp = 8,
        kStatistics = 35,
        kPreviousDropped = 42,
        kRenderStageEvent = 53,
        kVulkanApiEvent = 65,
    };
};

// Skips the test when the service's programs are missing. This process and its children look for the service on
// the same sockets for as long as it lives, because a producer reads their names once.
class TracingServiceTest : public testing::Test
{
protected:
    void SetUp() override;

    void StartService();
    void KillService() { m_service.reset(); }

    // A frozen service empties neither the shared memory nor the socket.
    void FreezeService();
    void ThawService();

    // Whether a producer has offered the data source.
    static bool IsOffered(const std::string& dataSource);

private:
    std::optional<ChildProcess> m_service;
};

// A trace file.
class RecordedTrace
{
public:
    explicit RecordedTrace(const std::filesystem::path& file);

    // The packets that hold one of our events, in order. They point into this object.
    const std::vector<ProtoReader>& Packets() const { return m_packets; }

    // Fails the test when the service has counted an ABI violation or an invalid packet.
    void ExpectNoProtocolErrors() const;

    bool FinalFlushWasAnswered() const;

private:
    std::unique_ptr<const std::string> m_bytes;
    std::vector<ProtoReader> m_packets;
    std::optional<ProtoReader> m_statistics;
};

// One run of the command-line client. It has begun when the constructor returns.
class Recording
{
public:
    // `moreConfig` is added to the recording's configuration, in its text form. Unless told not to wait, the
    // constructor returns once the recording has begun.
    explicit Recording(const std::string& dataSource, const std::string& moreConfig = "", bool waitToBegin = true);

    bool HasBegun() const;

    // Configuration that gives this process shared memory of another size than the usual 256 KiB. The service
    // picks the producer by the name that the client gives it, the program as it was started.
    static std::string WithSharedMemory(int sizeKb, int pageSizeKb = 4);

    // Configuration that has the service write the file as it goes, for SoFar.
    static constexpr const char* kLive = "write_into_file: true file_write_period_ms: 100 flush_period_ms: 100\n";

    RecordedTrace SoFar() const;

    void RequestStop();

    // Waits for the end of the recording. The service is told to wait for a stop's acknowledgement for longer
    // than we wait here, so a missing one fails the test; and so does one from a producer that is still there,
    // that a service with its usual time-out would have given up on.
    RecordedTrace Finish();

    RecordedTrace Stop();

    bool IsRunning() { return m_client->IsRunning(); }

private:
    const std::string m_dataSource;
    TemporaryFolder m_folder;
    std::optional<ChildProcess> m_client;
    std::optional<std::chrono::steady_clock::time_point> m_stopRequested;
};

}  // namespace ZyvTest
