#pragma once

#include "perfetto/ProtoWriter.h"
#include "platform/perfetto/Commands.h"
#include "platform/perfetto/Descriptors.h"
#include "platform/perfetto/Frames.h"
#include "platform/perfetto/ProducerProtocol.h"

#include <poll.h>

#include <memory>
#include <mutex>

namespace perfetto::internal
{

class ProtoReader;

// One connection to the service, from the handshake until it is lost. Nothing here blocks. Call is for any
// thread, the rest for the producer's.
class ServiceConnection
{
public:
    // Null when no service listens at `path`. The service knows us by `producerName`. `wakeup` is signalled when
    // PollRequest has changed.
    static std::shared_ptr<ServiceConnection> Open(const std::string& path, std::string producerName,
                                                   const Wakeup& wakeup);
    ServiceConnection(FileDescriptor socket, std::string producerName, const Wakeup& wakeup);

    // Does nothing once the connection is closed: ids mean something else to the next service.
    void Call(Method method, const ProtoWriter& arguments);

    bool IsOpen() const { return m_socket.IsOpen(); }
    bool IsReadyForCalls() const { return m_commandRequestId != 0; }
    void Close();

    // What to wait for before the next Exchange.
    pollfd PollRequest();

    // Sends what is waiting and returns the commands that have arrived. Closes the connection when it is lost.
    std::vector<Command> Exchange();

    // The descriptor that came with SetupTracingCommand.
    FileDescriptor TakeReceivedDescriptor() { return std::move(m_receivedDescriptor); }

private:
    uint64_t Invoke(Method method, const ProtoWriter& arguments, bool wantReply);
    uint64_t SendRequest(uint32_t kind, const ProtoWriter& request);
    void SendUnsent();
    bool Receive();
    bool HandleFrame(const ProtoReader& frame, std::vector<Command>& commands);
    bool CompleteHandshake(const ProtoReader& bindReply);

    const std::string m_producerName;
    const Wakeup& m_wakeup;
    FrameSplitter m_frames;
    FileDescriptor m_receivedDescriptor;
    uint64_t m_commandRequestId = 0;

    // Set by the handshake, before any other thread knows the connection.
    uint64_t m_serviceId = 0;
    std::array<uint64_t, kMethodNames.size()> m_methodIds{};

    std::mutex m_sendMutex;   // guards what follows; innermost
    FileDescriptor m_socket;  // changed by the producer's thread only, which reads it without the lock
    uint64_t m_lastRequestId = 0;
    std::string m_unsent;  // stays small while the service is stalled: at most one commit for each page
};

}  // namespace perfetto::internal
