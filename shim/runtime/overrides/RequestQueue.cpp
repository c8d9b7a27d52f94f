/*
 * Keeps program requests as bytes in a queue and turns their payloads into headers and shader
 * sources. QueueRequest writes a stream header followed by the payload, TakeRequest hands out the
 * oldest payload, and the two parsers check it before anything is compiled from it. A malformed
 * payload is logged and dropped, and its parser returns nullopt.
 */
#include "shim/runtime/overrides/RequestQueue.h"

#include <ZyvProfiler/OsUtils.h>

namespace ZyvShim
{

using namespace ZyvStream;

namespace
{

// Returns nullopt so that a parser can log and give up in one statement.
std::nullopt_t Drop(const char* what, const char* reason)
{
    WyxOsUtils::LogSystem("Dropped %s: %s", what, reason);
    return std::nullopt;
}

template <typename Header>
std::optional<SourceRequest<Header>> Parse(Bytes payload, const char* what)
{
    ByteReader reader(payload);
    const std::optional<Header> header = reader.Read<Header>();
    if (!header)
        return Drop(what, "it is shorter than its header");

    ShaderSources sources;
    // The sources follow the header back to back in stage order: with lengths 10 and 20, the
    // second begins 10 bytes after the first.
    for (size_t stage = 0; stage < sources.size(); ++stage)
    {
        const std::optional<Bytes> source = reader.Take(header->lengths[stage]);
        if (!source)
            return Drop(what, "its sources are longer than its payload");
        sources[stage] = {reinterpret_cast<const char*>(source->data()), source->size()};
    }
    return SourceRequest<Header>{*header, sources};
}

}  // namespace

void QueueRequest(ShimByteBuffer& queue, ZYVSTREAMHeader header, Bytes payload)
{
    // Set from the payload itself, because TakeRequest steps to the next request by this length.
    header.payloadLength = static_cast<uint32_t>(payload.size());
    if (uint8_t* const room = queue.BeginWrite(sizeof(header) + payload.size()))
        std::ranges::copy(payload, std::ranges::copy(BytesOf(header), room).out);
    else
        Drop("the queued program requests", "out of memory");
    queue.CommitWrite();
}

std::optional<Bytes> TakeRequest(ShimByteBuffer& queue)
{
    ByteReader reader(queue.Unread());
    const std::optional<ZYVSTREAMHeader> header = reader.Read<ZYVSTREAMHeader>();
    if (!header)
        return std::nullopt;
    // The reader keeps its place behind the header, so it still finds the payload after the queue
    // has moved on.
    queue.Consume(sizeof(*header) + header->payloadLength);
    return reader.Take(header->payloadLength);
}

std::optional<SourceRequest<OverrideRequest>> ParseOverrideRequest(Bytes payload)
{
    constexpr const char* kWhat = "an override request";
    const auto request = Parse<OverrideRequest>(payload, kWhat);
    // A request that Parse dropped is already logged and passes through empty.
    if (request && request->header.headerSize != sizeof(OverrideRequest))
        return Drop(kWhat, "its header size is unknown");
    return request;
}

std::optional<SourceRequest<CompileCheckRequest>> ParseCompileCheck(Bytes payload)
{
    constexpr const char* kWhat = "a compile check";
    const auto request = Parse<CompileCheckRequest>(payload, kWhat);
    if (request && request->header.mode > kSeparableProgram)
        return Drop(kWhat, "its mode is unknown");
    return request;
}

}  // namespace ZyvShim
