#include "host/collector/connection/ByteBuffer.h"

#include <gmock/gmock.h>

#include <numeric>

using namespace ZyvProfiler;

namespace
{

TEST(ByteBuffer, CompactsWhenThatSufficesAndElseGrowsToAPowerOfTwo)
{
    const struct
    {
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
    for (const uint32_t count : {0U, ByteBuffer::kMaxCapacity - 3, 0xFFFFFFFDU, 0xFFFFFFFFU})
        EXPECT_EQ(buffer.BeginWrite(count), nullptr) << count;
    EXPECT_EQ(std::string(buffer.Unread().begin(), buffer.Unread().end()), "abcd");
}

}  // namespace
