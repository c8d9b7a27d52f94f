/*
 * Drives two buffers directly, without a socket or a host. The byte buffer is filled, partly
 * consumed and filled again, then checked for its unread bytes and its final capacity. The capture
 * buffer goes through append, swap and release, and must tell at each step whether a batch still
 * waits or is held.
 */
#include "host/collector/connection/ByteBuffer.h"
#include "host/collector/connection/CaptureDoubleBuffer.h"

#include <gmock/gmock.h>

#include <future>
#include <numeric>

using namespace ZyvProfiler;

namespace
{

TEST(ByteBuffer, CompactsWhenThatSufficesAndElseGrowsToAPowerOfTwo)
{
    const struct
    {
        // The unread bytes decide, not all that were written. Of 1000 bytes with 600 consumed, 400
        // are left, and 200 more fit into 1024 after compaction. With 100 consumed, 900 and 200
        // make 1100, which needs 2048.
        uint32_t written, consumed, appended, capacity;
    } cases[] = {{0, 0, 1024, 1024},     {1024, 0, 1, 2048},     {0, 0, 3000, 4096},
                 {1000, 600, 200, 1024}, {1000, 100, 200, 2048}, {1024, 1024, 1024, 1024}};
    std::vector<uint8_t> bytes(3000);
    std::iota(bytes.begin(), bytes.end(), 0);

    for (const auto& c : cases)
    {
        ByteBuffer buffer;
        ASSERT_TRUE(buffer.Append(bytes.data(), c.written));
        buffer.Consume(c.consumed);
        ASSERT_TRUE(buffer.Append(bytes.data() + c.written, c.appended));
        EXPECT_TRUE(std::equal(buffer.Unread().begin(), buffer.Unread().end(), bytes.begin() + c.consumed,
                               bytes.begin() + c.written + c.appended));
        buffer.Reset();
        EXPECT_EQ(buffer.Capacity(), c.capacity);
    }
}

TEST(ByteBuffer, RefusesSizesBeyondItsRangeAndKeepsItsContents)
{
    ByteBuffer buffer;
    ASSERT_TRUE(buffer.Append("abcd", 4));
    // Four bytes are held, so the second count is one too many. The last two would wrap in 32
    // bits: 0xFFFFFFFD + 4 is 1.
    for (const uint32_t count : {0U, ByteBuffer::kMaxCapacity - 3, 0xFFFFFFFDU, 0xFFFFFFFFU})
        EXPECT_EQ(buffer.BeginWrite(count), nullptr) << count;
    EXPECT_EQ(std::string(buffer.Unread().begin(), buffer.Unread().end()), "abcd");
}

// Whether its process may be forgotten. What was handed out counts as taken once its holder lets go.
TEST(CaptureDoubleBuffer, IsEmptyWhenNothingWaitsToBeTakenAndNobodyHoldsWhatWas)
{
    CaptureDoubleBuffer capture;
    // From another thread, as the holder must not try for the lock that it holds.
    const auto isEmpty = [&capture] { return std::async(std::launch::async, [&] { return capture.IsEmpty(); }).get(); };
    const uint8_t token[] = {1, 2, 3};
    EXPECT_TRUE(isEmpty());

    for (int batch = 0; batch < 2; ++batch)
    {
        ASSERT_TRUE(capture.Append(7, token, [] {}));
        EXPECT_FALSE(isEmpty()) << batch;
        CapturedBuffer held;
        capture.Swap(&held);
        ASSERT_EQ(held.size, sizeof(CaptureHeader) + sizeof(token));
        EXPECT_FALSE(isEmpty()) << batch;
        held = {};
        EXPECT_TRUE(isEmpty()) << batch;
    }

    ASSERT_TRUE(capture.Append(7, token, [] {}));
    // A swap without a receiver drops the waiting batch, so nobody holds it afterwards.
    capture.Swap(nullptr);
    EXPECT_TRUE(isEmpty());
}

}  // namespace
