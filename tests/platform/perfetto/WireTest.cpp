// What the real service never sends: torn, oversized and malformed input, and a socket that stays full.
#include "platform/perfetto/ProtoReader.h"
#include "platform/perfetto/ServiceConnection.h"
#include "platform/perfetto/SharedMemory.h"

#include <gmock/gmock.h>
#include <sys/mman.h>
#include <sys/socket.h>

namespace perfetto::internal
{
namespace
{

using namespace std::string_literals;

// Cuts the stream in two at each possible place, the empty halves included, so a length or a
// message may arrive in pieces.
TEST(PerfettoWire, FramesSurviveAnyCutAndAnOversizedOneBreaksTheStream)
{
    // A frame is a four-byte length, lowest byte first, and then that many bytes; a length of zero
    // is a valid empty message. The last length is 1 + 2 * 65536 = 131073, which the splitter must
    // refuse without waiting for the bytes.
    const std::string stream = "\3\0\0\0abc\0\0\0\0\1\0\0\0d"s + "\1\0\2\0"s;
    for (size_t cut = 0; cut <= stream.size(); ++cut)
    {
        FrameSplitter splitter;
        std::vector<std::string> messages;
        for (const std::string& part : {stream.substr(0, cut), stream.substr(cut)})
        {
            splitter.Append(part);
            while (const std::optional<std::string> message = splitter.Take())
                messages.push_back(*message);
        }
        EXPECT_THAT(messages, testing::ElementsAre("abc", "", "d")) << cut;
        EXPECT_TRUE(splitter.IsBroken());
    }
}

TEST(PerfettoWire, ReaderSkipsFixedFieldsAndStopsAtAMalformedOne)
{
    // Two fields of fixed size come before field 1, so its value is found only if both are skipped
    // by the right width. The value takes two bytes of seven bits each: 44 + 2 * 128 = 300.
    const std::string sound = "\x11zzzzzzzz\x1dzzzz\x08\xac\x02"s;
    // Each of these is a broken field 4. It must count as absent, while the sound fields before it
    // stay readable.
    for (const std::string& malformed : {"\x20"s, "\x20\x80"s, "\x22\x05xy"s, "\x21xyz"s, "\x23\x20\x01"s,
                                         "\x22" + std::string(9, '\xff') + "\x01", "\x20" + std::string(11, '\xff')})
    {
        const std::string bytes = sound + malformed;
        const ProtoReader reader(bytes);
        EXPECT_EQ(reader.Number(1), 300U);
        EXPECT_FALSE(reader.Has(4)) << testing::PrintToString(malformed);
    }
}

TEST(PerfettoWire, OnlyMemoryOfWholeValidPagesIsMapped)
{
    // The size must be a whole number of pages and the page size itself acceptable. 240 KiB is
    // exactly twenty pages of 12, so that case fails for its page size, whereas 6 KiB fails
    // because it is one and a half pages of 4. A single page is enough, as 32 and 32 show.
    const struct
    {
        off_t sizeKb;
        uint32_t pageSizeKb;
        bool valid;
    } cases[] = {{256, 4, true},   {32, 32, true}, {256, 0, false}, {256, 2, false},  {256, 64, false},
                 {240, 12, false}, {0, 4, false},  {6, 4, false},   {65536, 4, false}};
    for (const auto& c : cases)
    {
        const FileDescriptor file(memfd_create("pages", 0));
        ASSERT_EQ(ftruncate(file.Get(), c.sizeKb * 1024), 0);
        EXPECT_EQ(SharedMemory::Map(file, c.pageSizeKb) != nullptr, c.valid) << c.sizeKb << " " << c.pageSizeKb;
    }
    EXPECT_EQ(SharedMemory::Map({}, 4), nullptr);
}

class PerfettoConnection : public testing::Test
{
protected:
    void SetUp() override
    {
        int ends[2];
        // Both ends are non-blocking: a full socket must not hang the connection, and the read
        // loop in a test ends when nothing is left.
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, ends), 0);
        m_service = FileDescriptor(ends[0]);
        m_connection.emplace(FileDescriptor(ends[1]), "test", m_wakeup);
    }

    Wakeup m_wakeup;
    FileDescriptor m_service;
    std::optional<ServiceConnection> m_connection;
};

TEST_F(PerfettoConnection, CallsThatOverfillTheSocketArriveLaterInOrder)
{
    constexpr uint64_t kCalls = 2000;
    // About a million bytes that nobody reads yet, more than the socket takes. The connection has
    // to keep the rest and ask for POLLOUT.
    for (uint64_t i = 0; i < kCalls; ++i)
        m_connection->Call(Method::kCommitData, ProtoWriter().Text(1, std::string(500, 'x')));
    ASSERT_NE(m_connection->PollRequest().events & POLLOUT, 0);

    FrameSplitter frames;
    uint64_t lastRequest = 0;
    char bytes[3000];
    // Each read makes room, and Exchange then sends more of what was held back. Without it the
    // loop would end after the socket's first filling. Reads of 3000 bytes also cut frames of a
    // little over 500 at changing places.
    for (ssize_t size = 0; (size = read(m_service.Get(), bytes, sizeof(bytes))) > 0; m_connection->Exchange())
    {
        frames.Append({bytes, static_cast<size_t>(size)});
        // Request ids must rise by one without a gap: the bind request has 1 and the calls have 2
        // to 2001.
        while (const std::optional<std::string> frame = frames.Take())
            ASSERT_EQ(ProtoReader(*frame).Number(FrameField::kRequestId), ++lastRequest);
    }
    EXPECT_EQ(lastRequest, kCalls + 1);  // the request to bind came first
}

TEST_F(PerfettoConnection, AServiceThatLacksOurMethodsIsLeft)
{
    std::string reply;
    // The reply reports success but names no methods, so the connection must close itself rather
    // than become ready for calls.
    AppendFrame(
        reply, ProtoWriter().Nested(FrameField::kBindReply, ProtoWriter().Number(BindReplyField::kSuccess, 1)).Bytes());
    ASSERT_GT(write(m_service.Get(), reply.data(), reply.size()), 0);
    m_connection->Exchange();
    EXPECT_FALSE(m_connection->IsOpen());
    EXPECT_FALSE(m_connection->IsReadyForCalls());
}

}  // namespace
}  // namespace perfetto::internal
