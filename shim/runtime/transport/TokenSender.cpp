#include "shim/runtime/transport/TokenSender.h"

#include "shim/runtime/state/ShimLock.h"
#include "shim/runtime/transport/ProfilerServer.h"

namespace ZyvShim
{

using namespace ZyvStream;

namespace
{

iovec PieceOf(Bytes bytes)
{
    return {const_cast<uint8_t*>(bytes.data()), bytes.size()};
}

}  // namespace

SendResult SendTokenToHost(const ZYVSTREAMHeader& header, Bytes first, Bytes second)
{
    if (header.payloadLength != first.size() + second.size() || header.payloadLength > UINT32_MAX - sizeof(header))
        return SendResult::LengthMismatch;

    const ShimLock lock;
    ProfilerServer* const server = FindProfilerServer();
    if (server == nullptr || server->connectionState != ConnectionState::Connected)
        return SendResult::NotConnected;

    const ZYVSTREAMBuffer frame = {.sequence = server->sequence++,
                                   .byteCount = static_cast<uint32_t>(sizeof(header) + header.payloadLength)};
    iovec pieces[] = {PieceOf(BytesOf(frame)), PieceOf(BytesOf(header)), PieceOf(first), PieceOf(second)};
    if (SendAll(*server->client, pieces))
        return SendResult::Sent;

    // Nothing can follow half a frame. The server thread's read now fails, and it waits for the next host.
    Disconnect(*server->client);
    return SendResult::ShortWrite;
}

}  // namespace ZyvShim
