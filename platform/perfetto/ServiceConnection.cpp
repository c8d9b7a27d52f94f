/*
 * Speaks to the service over a non-blocking Unix stream socket. The constructor queues the bind
 * request, and the reply to it supplies the service and method ids that later calls need. Requests
 * are framed into m_unsent and sent at once as far as the socket takes them; Exchange sends the
 * remainder and reads replies. Frames go to CompleteHandshake until the command request has been
 * made, and after that are checked for commands and failures. m_sendMutex covers the socket and
 * the unsent bytes, so it must not be held when SendRequest or Close is entered.
 */
#include "platform/perfetto/ServiceConnection.h"

#include "platform/perfetto/ProtoReader.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace perfetto::internal
{

namespace
{

constexpr size_t kReadSize = 4096;

FileDescriptor ConnectTo(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must be shorter than the array, so that a zero from the initialisation above still
    // ends it.
    if (path.size() >= sizeof(address.sun_path))
        return {};
    path.copy(address.sun_path, path.size());

    FileDescriptor connection(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!connection.IsOpen() || connect(connection.Get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
        return {};
    return connection;
}

FileDescriptor DescriptorIn(const msghdr& message)
{
    const cmsghdr* header = CMSG_FIRSTHDR(&message);
    int descriptor = -1;
    // The descriptor stays -1 unless the message carries one. It is copied out bytewise because
    // the control data need not be aligned for an int.
    if (header != nullptr && header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS &&
        header->cmsg_len >= CMSG_LEN(sizeof(descriptor)))
        std::memcpy(&descriptor, CMSG_DATA(header), sizeof(descriptor));
    return FileDescriptor(descriptor);
}

}  // namespace

std::shared_ptr<ServiceConnection> ServiceConnection::Open(const std::string& path, std::string producerName,
                                                           const Wakeup& wakeup)
{
    FileDescriptor socket = ConnectTo(path);
    return socket.IsOpen() ? std::make_shared<ServiceConnection>(std::move(socket), std::move(producerName), wakeup)
                           : nullptr;
}

ServiceConnection::ServiceConnection(FileDescriptor socket, std::string producerName, const Wakeup& wakeup)
    : m_producerName(std::move(producerName)), m_wakeup(wakeup), m_socket(std::move(socket))
{
    SendRequest(FrameField::kBind, ProtoWriter().Text(BindField::kServiceName, kProducerPort));
}

void ServiceConnection::Call(Method method, const ProtoWriter& arguments)
{
    Invoke(method, arguments, /*wantReply=*/false);
}

void ServiceConnection::Close()
{
    // The lock keeps the socket from being replaced while a Call on another thread is sending
    // through it.
    const std::lock_guard lock(m_sendMutex);
    m_socket = {};
}

pollfd ServiceConnection::PollRequest()
{
    const std::lock_guard lock(m_sendMutex);
    // POLLOUT is asked for only while bytes are waiting. A socket is writable most of the time, so
    // asking always would make poll return at once, over and over.
    return {m_socket.Get(), static_cast<short>(m_unsent.empty() ? POLLIN : POLLIN | POLLOUT), 0};
}

std::vector<Command> ServiceConnection::Exchange()
{
    {
        // The lock ends with this block because handling frames may send requests and Close may
        // follow, and both take the same non-recursive mutex.
        const std::lock_guard lock(m_sendMutex);
        SendUnsent();
    }

    std::vector<Command> commands;
    bool healthy = Receive();
    // After a failure the remaining frames are still taken out but no longer handled. Commands
    // gathered before it are returned all the same.
    while (const std::optional<std::string> frame = m_frames.Take())
        healthy = healthy && HandleFrame(ProtoReader(*frame), commands);
    if (!healthy || m_frames.IsBroken())
        Close();
    return commands;
}

uint64_t ServiceConnection::Invoke(Method method, const ProtoWriter& arguments, bool wantReply)
{
    return SendRequest(FrameField::kCall, ProtoWriter()
                                              .Number(CallField::kServiceId, m_serviceId)
                                              .Number(CallField::kMethodId, m_methodIds[static_cast<size_t>(method)])
                                              .Nested(CallField::kArguments, arguments)
                                              .Number(CallField::kDropReply, wantReply ? 0 : 1));
}

// Returns the id that replies will carry.
uint64_t ServiceConnection::SendRequest(uint32_t kind, const ProtoWriter& request)
{
    const std::lock_guard lock(m_sendMutex);
    // Checked under the lock. Ids are incremented before use and so start at 1, which leaves 0 to
    // mean that nothing was sent.
    if (!IsOpen())
        return 0;
    AppendFrame(m_unsent,
                ProtoWriter().Number(FrameField::kRequestId, ++m_lastRequestId).Nested(kind, request).Bytes());
    SendUnsent();
    // Only the producer's thread polls, and it may be waiting without POLLOUT, so it has to be
    // woken to ask for it.
    if (!m_unsent.empty())
        m_wakeup.Signal();
    return m_lastRequestId;
}

// A failure needs no handling here: either the socket is only full, or Receive is about to see its end.
void ServiceConnection::SendUnsent()
{
    if (m_unsent.empty())
        return;
    // The caller holds m_sendMutex. MSG_NOSIGNAL turns a closed peer into an error instead of a
    // SIGPIPE that would end the process. A partial send is normal, and the unsent tail keeps its
    // place in the stream.
    const ssize_t sent = send(m_socket.Get(), m_unsent.data(), m_unsent.size(), MSG_NOSIGNAL);
    if (sent > 0)
        m_unsent.erase(0, static_cast<size_t>(sent));
}

// False at the end of the stream.
bool ServiceConnection::Receive()
{
    char bytes[kReadSize];
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    iovec destination{bytes, sizeof(bytes)};
    msghdr message{};
    message.msg_iov = &destination;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof(control);

    const ssize_t received = recvmsg(m_socket.Get(), &message, MSG_CMSG_CLOEXEC);
    // Zero is the end of the stream. EAGAIN and EINTR only mean that nothing was read this time,
    // so the connection is kept.
    if (received <= 0)
        return received < 0 && (errno == EAGAIN || errno == EINTR);
    // Most reads bring no descriptor, and they must not overwrite one that has not been taken yet.
    if (FileDescriptor descriptor = DescriptorIn(message); descriptor.IsOpen())
        m_receivedDescriptor = std::move(descriptor);
    m_frames.Append({bytes, static_cast<size_t>(received)});
    return true;
}

// False when the service has refused us.
bool ServiceConnection::HandleFrame(const ProtoReader& frame, std::vector<Command>& commands)
{
    if (!IsReadyForCalls())
        return CompleteHandshake(frame.Nested(FrameField::kBindReply));

    const ProtoReader reply = frame.Nested(FrameField::kCallReply);
    // The command request is made once, and its id is kept: a reply bearing that id is where
    // commands are looked for.
    if (frame.Number(FrameField::kRequestId) == m_commandRequestId)
    {
        if (std::optional<Command> command = ParseCommand(reply.Text(CallReplyField::kResult)))
            commands.push_back(std::move(*command));
    }
    // A frame without a call reply is no failure; a call reply without the success field is, since
    // an absent number reads as zero.
    return !frame.Has(FrameField::kCallReply) || reply.Number(CallReplyField::kSuccess) != 0;
}

bool ServiceConnection::CompleteHandshake(const ProtoReader& bindReply)
{
    m_serviceId = bindReply.Number(BindReplyField::kServiceId);
    for (const ProtoReader::Field& entry : bindReply.Repeated(BindReplyField::kMethod))
    {
        const ProtoReader method(entry.text);
        // The position in kMethodNames becomes the index into m_methodIds, which Invoke reads by
        // the value of Method. Both must therefore keep the same order. Names we do not use are
        // skipped.
        const auto name = std::find(kMethodNames.begin(), kMethodNames.end(), method.Text(MethodField::kName));
        if (name != kMethodNames.end())
            m_methodIds[static_cast<size_t>(name - kMethodNames.begin())] = method.Number(MethodField::kId);
    }
    // An id still at 0 means that the service did not offer that method, so the handshake fails
    // before anything is called.
    if (bindReply.Number(BindReplyField::kSuccess) == 0 || std::count(m_methodIds.begin(), m_methodIds.end(), 0) != 0)
        return false;

    // With scraping the service also copies unfinished chunks, so packets survive a sudden exit.
    Invoke(Method::kInitializeConnection,
           ProtoWriter()
               .Text(InitializeField::kProducerName, m_producerName)
               .Number(InitializeField::kScraping, kScrapingEnabled),
           /*wantReply=*/true);
    // Storing this id is what makes IsReadyForCalls true, so it comes last, after the ids are
    // known and the connection is initialised.
    m_commandRequestId = Invoke(Method::kGetAsyncCommand, {}, /*wantReply=*/true);
    return true;
}

}  // namespace perfetto::internal
