#pragma once

#include "host/collector/connection/ShimConnection.h"
#include "tests/host/collector/EventRecorder.h"
#include "tests/host/collector/FakeShim.h"
#include "tests/host/collector/LogMatchers.h"

#include <gmock/gmock.h>

namespace ZyvTest
{

// A manager without threads, connected to one identified process. The test dispatches that process's tokens itself.
class PairedConnection : public testing::Test
{
protected:
    static constexpr uint32_t kPid = 7;

    PairedConnection()
    {
        Dispatch(IdentificationToken(kPid, "app"));
        events.Take();
    }

    void Dispatch(ZyvStream::Bytes token) { connection.DispatchToken(record, token); }
    // Only a trace of its own has its scope buffers kept.
    void StartTrace()
    {
        connection.StartCapture(kPid, ZyvProfiler::kCaptureScopeTrace, ZyvStream::kScopeModeRenderingStages, false);
    }

    std::shared_ptr<LogRecorder> log = LogRecorder::Install();
    EventRecorder events;
    int hostSocket = -1;
    FakeShim shim = FakeShim::Pair(hostSocket);
    ZyvProfiler::ShimConnection connection{&events, &events, ZyvProfiler::ShimConnection::Transport::None};
    ZyvProfiler::ConnectionRecord& record = connection.CreateConnectionRecord(hostSocket);
};

}  // namespace ZyvTest
