// What the shim adds to the driver's capture stream.
#include "shim/runtime/capture/RenderTargets.h"
#include "tests/shim/capture/FakeCaptureTest.h"

#include <numeric>

namespace ZyvTest
{
namespace
{

using namespace ZyvStream;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;
using Words = std::vector<uint32_t>;

// Drives the shim through a fake capture and compares the records that it adds. Counter requests
// go out through the host while the values come back inside the captured records, so there is a
// helper for each end.
class StreamRecordTest : public FakeCaptureTest
{
protected:
    void RequestCounter(GLuint counter, bool enable)
    {
        const CounterCommand command = {
            .list = kRenderCallCounters, .enable = enable, .group = kCounterGroup, .counter = counter};
        host->Command(kTokenCounterRequest, 1, BytesOf(command));
    }

    // Draw index, counter and value of each counter record.
    std::vector<std::tuple<uint32_t, uint32_t, uint64_t>> TakeCounterValues()
    {
        std::vector<std::tuple<uint32_t, uint32_t, uint64_t>> values;
        for (const Words& words : RecordsOf(0))
        {
            // The record is viewed as bytes and read in order, the header first and the value
            // behind it, so the two reads cannot change places.
            ByteReader reader({reinterpret_cast<const uint8_t*>(words.data()), words.size() * sizeof(uint32_t)});
            EXPECT_EQ(reader.Read<ZYVSTREAMHeader>().value().id, kTokenCounterValue);
            const CounterValue value = reader.Read<CounterValue>().value();
            EXPECT_EQ(value.list, kRenderCallCounters);
            values.emplace_back(value.drawIndex, value.counter, value.value);
        }
        // Dropping the records lets a test take a second snapshot and see its values alone.
        records.clear();
        return values;
    }
};

TEST_F(StreamRecordTest, NamesACapturedContextWhenItStartsJoinsOrBecomesCurrent)
{
    Connect();
    EGLContext second = driver.CreateContext();
    StartSnapshot();
    // The second context joins a snapshot that began without it, and the first one returns after a
    // spell with no context. That makes three records; releasing a context adds none.
    driver.MakeCurrent(second);
    driver.Swap();
    driver.MakeCurrent(EGL_NO_CONTEXT);
    driver.MakeCurrent(context);

    const auto recordOf = [](EGLContext named) {
        const uint32_t id = IdOf(named);
        // The first 16 counts the bytes after the three leading words, which are four words: 16,
        // id, id and the upper half of the context handle.
        return Words{0x0203000C, 16, id, 16, id, id, static_cast<uint32_t>(ToWord(named) >> 32)};
    };
    EXPECT_THAT(RecordsOf(kTokenDriverRecord), ElementsAre(recordOf(context), recordOf(second), recordOf(context)));
}

TEST_F(StreamRecordTest, ListsEachRenderTargetOnceAndEverySwitch)
{
    // Word i of framebuffer n is 100 n + i in the header and 1000 n + i in its n attachments. Its kind is 3 n.
    constexpr GLuint kUndescribed = 9;
    GLuint bound = 0;
    driver.On<Entry::glGetIntegerv>(
        [&](GLenum name, GLint* value) { *value = name == GL_FRAMEBUFFER_BINDING ? bound : 0; });
    driver.On<Entry::kDrvRenderTargetInfo>([](GLuint framebuffer, uint32_t part, uint32_t size, void* out) {
        const std::span words(static_cast<uint32_t*>(out), size / sizeof(uint32_t));
        std::iota(words.begin(), words.end(), framebuffer * (part == 1 ? 100 : 1000));
        if (part == 1)
        {
            // Word 8 is the number of attachments and word 12 the kind, so these two break the
            // numbering. Kind 3 is recorded as 2 and kind 9 as 0.
            words[8] = framebuffer;
            words[12] = 3 * framebuffer;
        }
        return framebuffer == kUndescribed && part == 2 ? -1 : 0;
    });
    Connect();
    Override(kTokenSkipElementDraws);
    StartSnapshot();
    for (const GLuint framebuffer : {1U, 1U, 3U, kUndescribed, 0U, 3U, 1U})
    {
        bound = framebuffer;
        driver.Draw();
        // This draw is skipped and takes no draw index, so the round of the loop is also the index
        // of its draw.
        driver.Call<Entry::glDrawElements>(GL_TRIANGLES, 3, GL_UNSIGNED_BYTE, nullptr);
    }
    driver.Swap();

    const uint32_t id = IdOf(context);
    const std::vector<Words> targets = RecordsOf(kTokenRenderTargetRecord);
    // Seventeen words come before the attachments, the last of them being the attachments' size in
    // bytes, and each attachment adds 8. Neither framebuffer 9, whose attachments the driver fails
    // to give, nor framebuffer 0 is listed.
    ASSERT_THAT(targets, ElementsAre(SizeIs(17 + 8), SizeIs(17 + 3 * 8)));
    // clang-format off
    EXPECT_EQ(targets[0], (Words{0x09020007, 88, id,
                                 56, 101, 102, 103, 104, 105, 106, 107, 1, 109, 110, 111, 2,
                                 32, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008}));
    // clang-format on
    EXPECT_EQ(targets[1][15], 0U) << "an unknown kind";
    // The driver gives nine words per attachment. The first one of framebuffer 3 takes 3000 to
    // 3008, the second starts at 3009, and without that word its record starts at 3010.
    EXPECT_EQ(targets[1][17 + 8], 3010U) << "the second attachment, without its first word";
    // The last six words are pairs of draw and target number: target 0 from draw 0, target 1 from
    // draw 2, target 0 again from draw 6. Draws 3 and 4 add no pair, so draw 5, back on
    // framebuffer 3, is no switch either.
    EXPECT_THAT(RecordsOf(kTokenRenderTargetSwitches),
                ElementsAre(Words{0x09020008, 36, id, 12, 3, 24, 0, 0, 2, 1, 6, 0}));
}

TEST(CompareRenderTargets, LooksOnlyAtTheWordsThatIdentifyATarget)
{
    using namespace ZyvShim;
    const auto same = [](const RenderTargetDescriptor& a, const RenderTargetDescriptor& b) {
        return CompareRenderTargets(a, b) == TargetComparison::Same;
    };
    for (size_t word = 0; word < ZyvDriver::kRenderTargetHeaderWords; ++word)
    {
        RenderTargetDescriptor changed;
        changed.header[word] = 1;
        // Header words 6 and 7 may differ within one target. A change in another word makes a new
        // target here, as there are no attachments that could match.
        EXPECT_EQ(same({}, changed), word == 6 || word == 7) << word;
    }

    // With different headers, one matching position is enough.
    const RenderTargetDescriptor target = {.header = {1}, .attachments = {{1}, {}}};
    for (size_t word = 0; word < ZyvDriver::kRenderTargetAttachmentWords; ++word)
    {
        // Position 0 holds 1 against 2 and position 2 exists on one side only, so position 1
        // decides. Words 5 and 6 of an attachment are ignored.
        RenderTargetDescriptor changed = {.header = {2}, .attachments = {{2}, {}, {}}};
        changed.attachments[1][word] = 1;
        EXPECT_EQ(same(target, changed), word == 5 || word == 6) << word;
    }
}

TEST_F(StreamRecordTest, HoldsTheCounterValuesOfEveryDrawWithTheCountersThatTheSnapshotBeganWith)
{
    AddFakeMonitors(driver);
    Connect();
    RequestCounter(kU32Counter, true);
    RequestCounter(kU64Counter, true);
    StartSnapshot();
    driver.Draw();
    // Coming in the middle of a snapshot, this counts only from the next one on. Draw 1, which is
    // the clear, still has both values.
    RequestCounter(kU32Counter, false);
    driver.Call<Entry::glClear>(GL_COLOR_BUFFER_BIT);
    driver.Swap();
    EXPECT_THAT(TakeCounterValues(), testing::UnorderedElementsAre(
                                         std::tuple(0, kU32Counter, kU32Value), std::tuple(0, kU64Counter, kU64Value),
                                         std::tuple(1, kU32Counter, kU32Value), std::tuple(1, kU64Counter, kU64Value)));
    // The values travel in the capture and are not sent to the host as well.
    EXPECT_THAT(host->TakeAll(kTokenCounterValue), IsEmpty());

    StartSnapshot();
    driver.Draw();
    EXPECT_THAT(TakeCounterValues(), ElementsAre(std::tuple(0, kU64Counter, kU64Value)));
}

TEST_F(StreamRecordTest, AMonitorOutlastsTheClearThatEndsItsSnapshot)
{
    AddFakeMonitors(driver);
    Connect();
    RequestCounter(kU32Counter, true);
    // With clears as delimiters too, a single call is both a draw to be measured and the end of
    // the snapshot.
    host->Set(kTokenSetFrameDelimiters, kFrameKindSwapBuffers | kFrameKindClear);
    StartSnapshot();
    driver.ClearCalls();
    driver.Call<Entry::glClear>(GL_COLOR_BUFFER_BIT);
    // The capture stops while the clear's monitor is still running, and only then is the monitor
    // ended and deleted.
    EXPECT_THAT(
        driver.CallNames({Entry::glBeginPerfMonitorAMD, Entry::kDrvStopCapture, Entry::glEndPerfMonitorAMD,
                          Entry::glDeletePerfMonitorsAMD}),
        ElementsAre("glBeginPerfMonitorAMD", "kDrvStopCapture", "glEndPerfMonitorAMD", "glDeletePerfMonitorsAMD"));
}

}  // namespace
}  // namespace ZyvTest
