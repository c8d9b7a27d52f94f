// The containers and the records, without a host.
#include "shim/runtime/overrides/ProgramOverrideStore.h"
#include "shim/runtime/overrides/ReplacementUniforms.h"
#include "tests/shim/overrides/FakePrograms.h"
#include "tests/shim/support/ShimTest.h"

#include <numeric>

namespace ZyvTest
{
namespace
{

using namespace ZyvShim;
using ZyvStream::BytesOf;

TEST(ShimByteBuffer, KeepsTheUnreadBytesWhenItMakesRoom)
{
    std::vector<uint8_t> bytes(60);
    std::iota(bytes.begin(), bytes.end(), 0);
    const ZyvStream::Bytes all = bytes;

    ShimByteBuffer buffer;
    buffer.Append(all.first(30));
    buffer.Consume(20);
    buffer.Append(all.subspan(30, 10));
    EXPECT_EQ(buffer.Capacity(), 32U);
    EXPECT_TRUE(std::ranges::equal(buffer.Unread(), all.subspan(20, 20)));

    buffer.Consume(5);
    buffer.Append(all.subspan(40));
    EXPECT_EQ(buffer.Capacity(), 64U);
    EXPECT_TRUE(std::ranges::equal(buffer.Unread(), all.subspan(25)));
}

TEST(ShimByteBuffer, IsEmptyButUsableAfterAWriteThatCannotFit)
{
    for (const size_t size : {size_t{1} << 31, SIZE_MAX})
    {
        ShimByteBuffer buffer;
        buffer.Append(BytesOf(uint32_t{1}));
        EXPECT_EQ(buffer.BeginWrite(size), nullptr);
        buffer.CommitWrite();
        EXPECT_TRUE(buffer.Unread().empty());
        buffer.Append(BytesOf(uint8_t{7}));
        EXPECT_TRUE(std::ranges::equal(buffer.Unread(), BytesOf(uint8_t{7})));
    }
}

TEST(ShimPooledList, KeepsItsOrderAcrossChunks)
{
    std::vector<int> values(70);
    std::iota(values.begin(), values.end(), 0);
    ShimPooledList<int> list;
    for (int& value : values)
        ASSERT_TRUE(list.Append(&value));

    std::vector<int> listed;
    for (const int value : list)
        listed.push_back(value);
    EXPECT_EQ(listed, values);
}

TEST(MapUniformLocation, CountsFromTheNearestPairBelowAndNeverFromAMissingLocation)
{
    ProgramOverrideRecord record;
    EXPECT_EQ(MapUniformLocation(record, 0), -1);
    for (const LocationPair pair : {LocationPair{-1, 30}, {8, 2}, {5, 9}, {8, 40}, {12, -1}, {20, 4}})
        record.uniformMap.Append(BytesOf(pair));

    // The elements reach as far as the next pair.
    const struct
    {
        GLint location;
        GLint mapped;
        GLint elements;
    } expected[] = {{5, 9, 3},   {7, 11, 1},  {8, 2, 4},  {9, 3, 3},          {12, -1, 0},
                    {14, -1, 0}, {-1, -1, 0}, {4, -1, 0}, {21, 5, INT32_MAX}, {INT32_MIN, -1, 0}};
    for (const auto& [location, mapped, elements] : expected)
    {
        EXPECT_EQ(MapUniformLocation(record, location), mapped) << location;
        EXPECT_EQ(PlaceUniform(record, location).elements, elements) << location;
    }
}

TEST(ProgramOverrideStore, ThreadsThatShareACacheEachGetTheirOwnProgramsRecord)
{
    constexpr GLuint kPrograms = 100;
    ProgramOverrideStore& store = OpenProgramOverrideStore();
    ProfilerThreadState shared;
    const auto lookUp = [&](GLuint step) {
        for (GLuint round = 0; round < 100 * kPrograms; ++round)
        {
            const GLuint program = round / 2 * step % kPrograms + 1;
            ASSERT_EQ(FindProgramOverride(store, &shared, program)->program, program);
        }
    };
    std::thread other(lookUp, 7);
    lookUp(1);
    other.join();

    std::multiset<GLuint> known;
    for (const ProgramOverrideRecord& record : store.records)
        known.insert(record.program);
    for (GLuint program = 1; program <= kPrograms; ++program)
        EXPECT_EQ(known.count(program), 1U) << program;
    EXPECT_EQ(FindProgramOverride(store, &shared, 0), nullptr);
}

using OverrideMaps = ShimTest;

TEST_F(OverrideMaps, AReaderNeverGetsOneReplacementWithAnothersLocation)
{
    constexpr GLint kStride = FakePrograms::kLocationStride;
    FakePrograms programs(driver);
    driver.StopRecording();
    StartApplication();
    ProgramOverrideRecord record;
    record.program = programs.Create();
    const GLuint replacements[] = {programs.Create(), programs.Create()};
    RemapOverrideLocations(record, replacements[0]);
    record.active = true;

    std::atomic<bool> done = false;
    std::thread reader([&] {
        while (!done)
        {
            const auto uniform = UniformCounterpart(record, record.program * kStride + 1);
            ASSERT_TRUE(uniform);
            ASSERT_EQ(uniform->place.location, uniform->program * kStride + 1);
        }
    });
    for (int round = 0; round < 500; ++round)
        RemapOverrideLocations(record, replacements[round % 2]);
    done = true;
    reader.join();
}

}  // namespace
}  // namespace ZyvTest
