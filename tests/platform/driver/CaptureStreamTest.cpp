/*
 * Checks the records that the driver writes to a file between its start and stop entries. A test
 * starts a capture on the fixture's open temporary file, makes GL, EGL or shim calls, then stops
 * and parses the file into tuples, which are compared in order. The file pointer and path live in
 * the fixture, so a test can read again after the stop or start a second capture.
 */
#include "platform/driver/CaptureFormat.h"
#include "protocol/ByteReader.h"
#include "tests/platform/driver/DriverFixture.h"
#include "tests/support/Environment.h"

#include <thread>

namespace ZyvTest
{
namespace
{

using namespace ZyvDriver::Workstation;
using testing::ElementsAre;

using Record = std::tuple<uint32_t, uint32_t, std::string>;  // kind, id, bytes

Record Call(Entry entry)
{
    return {kStreamRecordCall, IdOf(entry), ""};
}

class CaptureStream : public DriverFixture
{
protected:
    ~CaptureStream() override { std::fclose(m_file); }

    static uint32_t Start(FILE* file) { return Own<Entry::kDrvStartCapture>()(file, 1, 0, 1, 0, 0, 0); }

    // Reads the file while it is still open, as the shim does.
    std::vector<Record> StopAndRead()
    {
        Own<Entry::kDrvStopCapture>()();
        const std::vector<uint8_t> bytes = ReadFile(m_path);
        ZyvStream::ByteReader reader(bytes);
        EXPECT_EQ(ZyvStream::TextOf(reader.Read<CaptureFileHeader>().value().magic), "ZYVC");

        std::vector<Record> records;
        // The loop ends when no further header can be read. Bytes left over at that point mean a
        // cut-off record, which the check after the loop reports.
        while (const auto header = reader.Read<CaptureRecordHeader>())
        {
            const ZyvStream::Bytes payload = reader.Take(header->size).value();
            records.emplace_back(header->kind, header->id, std::string(payload.begin(), payload.end()));
        }
        EXPECT_TRUE(reader.Rest().empty());
        return records;
    }

    TemporaryFolder m_folder;
    // Members are initialized in the order of their declaration: the folder must exist before the
    // path is formed, and the path before the file is opened.
    std::filesystem::path m_path = m_folder.Path() / "capture";
    FILE* m_file = std::fopen(m_path.c_str(), "w+b");
};

TEST_F(CaptureStream, LogsCallsAndTheShimsRecordsFromStartToStop)
{
    const auto write = Own<Entry::kDrvWriteStreamRecord>();
    write(ZyvDriver::kStreamRecordToken, 6, "early", 5);
    // A null file is refused, and so is a second start while a capture runs. The "early" record
    // was written before the start and must not turn up in the file.
    EXPECT_EQ(Start(nullptr), 0U);
    ASSERT_EQ(Start(m_file), 1U);
    EXPECT_EQ(Start(m_file), 0U);

    glFlush();
    write(ZyvDriver::kStreamRecordToken, 7, "odd", 3);
    // The driver's own function is called directly here, as the shim would, so the expected list
    // has no record of it.
    Own<Entry::eglGetCurrentContext>()();
    m_context.Swap();
    const std::vector<Record> records = StopAndRead();
    EXPECT_THAT(records, ElementsAre(Call(Entry::glFlush), Record(ZyvDriver::kStreamRecordToken, 7, "odd"),
                                     Call(Entry::eglSwapBuffers)));

    // This call comes after the stop. Flushing the file would bring out a record still held in its
    // buffer, so equal contents prove that nothing was added.
    glFlush();
    std::fflush(m_file);
    EXPECT_EQ(StopAndRead(), records);
}

TEST_F(CaptureStream, StatesAAndBStopTheRecordingAndCStopsTheRunning)
{
    ASSERT_EQ(Start(m_file), 1U);
    WithStateZero<Entry::kDrvSetSuspendStateA>([] { glEnable(GL_BLEND); });
    WithStateZero<Entry::kDrvSetSuspendStateB>([] {
        glEnable(GL_CULL_FACE);
        EXPECT_EQ(Own<Entry::kDrvSuspendStateB>()(), 0U);
        // The states belong to a thread. State B is zero on the test's thread, yet the finish on a
        // new thread is still recorded.
        std::thread([] { glFinish(); }).join();
    });
    // State C works the other way round: the disable is recorded but does not run, so blending is
    // still enabled at the end.
    WithStateZero<Entry::kDrvSetSuspendStateC>([] { glDisable(GL_BLEND); });

    EXPECT_THAT(StopAndRead(), ElementsAre(Call(Entry::glFinish), Call(Entry::glDisable)));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
}

TEST_F(CaptureStream, AThreadTakenOutOfACaptureIsRecordedAgainAfterIt)
{
    ASSERT_EQ(Start(m_file), 1U);
    // Both states are left at zero when the capture stops. The next start must record this thread
    // again without anyone setting them back to 1.
    Own<Entry::kDrvSetSuspendStateA>()(0);
    Own<Entry::kDrvSetSuspendStateB>()(0);
    glFlush();
    EXPECT_THAT(StopAndRead(), testing::IsEmpty());

    // The second capture has to begin at offset zero, because StopAndRead expects the file header
    // there.
    std::rewind(m_file);
    ASSERT_EQ(Start(m_file), 1U);
    glFinish();
    EXPECT_THAT(StopAndRead(), ElementsAre(Call(Entry::glFinish)));
}

}  // namespace
}  // namespace ZyvTest
