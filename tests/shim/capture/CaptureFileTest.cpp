// How the files of a snapshot reach the host, and that it hears of those that do not, none of which stays behind.
#include "protocol/Endpoints.h"
#include "shim/runtime/capture/FileHandOver.h"

#include "tests/shim/capture/FakeCaptureTest.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

namespace ZyvTest
{
namespace
{

using namespace ZyvStream;
using testing::ElementsAre;
using testing::IsEmpty;

// Makes every write beyond a file's first few bytes fail.
class FullDisk
{
public:
    FullDisk()
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_previous);
        const rlimit tiny = {8, m_previous.rlim_max};
        setrlimit(RLIMIT_FSIZE, &tiny);
    }
    ~FullDisk() { setrlimit(RLIMIT_FSIZE, &m_previous); }

private:
    rlimit m_previous = {};
};

// What an announced file holds. It has to be a file of its own, that the host may read and remove.
std::string Delivered(const char* path)
{
    EXPECT_FALSE(std::filesystem::is_symlink(path)) << path;
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms{0666}) << path;
    return ReadText(path);
}

class CaptureFileTest : public FakeCaptureTest
{
protected:
    void SetUp() override { Connect(); }

    void ExpectNothingDeliveredOrLeft()
    {
        EXPECT_TRUE(WaitFor([&] { return Leftovers(device).empty(); }));
        for (const TokenId token : {kTokenDCAPFile, kTokenScreenshotFile, kTokenFileEnd})
            EXPECT_THAT(host->TakeAll(token), IsEmpty()) << std::hex << token;
    }

    // The host hears that neither file is coming, and none is left on the device.
    void ExpectRefusedWithoutAScreenshot()
    {
        EXPECT_EQ(host->Take(kTokenSnapshotRefused).header.argument, IdOf(context));
        EXPECT_THAT(AnnouncedScreenshots(*host), ElementsAre(""));
        ExpectNothingDeliveredOrLeft();
    }
};

TEST_F(CaptureFileTest, IsStreamedInChunksOf64KiB)
{
    const std::pair<size_t, std::vector<uint32_t>> cases[] = {{0, {}}, {65536, {65536}}, {65537, {65536, 1}}};
    uint32_t transfers = 0;
    for (const auto& [size, chunkLengths] : cases)
    {
        captured.resize(size);
        std::generate(captured.begin(), captured.end(), [next = 0]() mutable { return next++ % 251; });
        StartSnapshot(kStream);
        driver.Swap();

        const Transfer transfer = ReceiveTransfer(*host);
        EXPECT_EQ(transfer.id, ++transfers);
        EXPECT_EQ(transfer.chunkLengths, chunkLengths);
        EXPECT_TRUE(std::string(transfer.contents.begin(), transfer.contents.end()) == captured);
    }
    ExpectNothingDeliveredOrLeft();
}

TEST_F(CaptureFileTest, ATransferWhoseFileEndsEarlyHasNoEnd)
{
    captured.resize(200000);
    StartSnapshot(kStream);
    const int descriptor = fileno(captureFile);
    std::fputc('!', captureFile);
    std::fflush(captureFile);
    {
        // Keeps the transfer between measuring the file and reading it.
        const ZyvShim::ShimLock lock;
        driver.Swap();
        ASSERT_TRUE(WaitFor([&] { return lseek(descriptor, 0, SEEK_CUR) == 0; }));
        ASSERT_EQ(ftruncate(descriptor, 70000), 0);
    }
    EXPECT_EQ(host->Take(kTokenFileBegin).As<FileBegin>().fileSize, 200001U);
    ExpectNothingDeliveredOrLeft();
}

TEST_F(CaptureFileTest, ShutdownEndsATransferBeforeItReturns)
{
    captured.resize(32 << 20);
    StartSnapshot(kStream);
    driver.Swap();
    driver.Stop();
    EXPECT_THAT(Leftovers(device), IsEmpty());
}

TEST_F(CaptureFileTest, GoesThroughNoLinkAndReplacesNoFileThatLiesUnderItsName)
{
    constexpr uint32_t kNumbersPlanted = 8;
    RequestScreenshots(*host);
    StartSnapshot(kKeep);
    const uint32_t first = NumberOf(device.Files().at(0));

    // The names that come next: links to a file elsewhere, and a file under the kept snapshot's own.
    const TemporaryFolder elsewhere;
    const Victim linked(elsewhere.Path() / "linked", "reached through the links");
    const Victim planted(folder / NameOf(first, kSnapshotSuffix), "lies under the snapshot's name");
    std::filesystem::create_symlink(linked.Path(), folder / NameOf(first, kScreenshotSuffix));
    for (uint32_t number = first + 1; number <= first + kNumbersPlanted; ++number)
    {
        for (const char* suffix : {".tmp", kSnapshotSuffix, kScreenshotSuffix})
            std::filesystem::create_symlink(linked.Path(), folder / NameOf(number, suffix));
    }

    driver.Swap();
    StartSnapshot(kStream);
    driver.Swap();

    const Transfer streamed = ReceiveTransfer(*host);
    EXPECT_EQ(std::string(streamed.contents.begin(), streamed.contents.end()), captured);
    EXPECT_EQ(Delivered(host->Take(kTokenDCAPFile).As<SnapshotFile>().path), captured);
    const auto screenshot = host->Take(kTokenScreenshotFile).As<ScreenshotFile>();
    const auto nextScreenshot = host->Take(kTokenScreenshotFile).As<ScreenshotFile>();
    EXPECT_STRNE(screenshot.path, nextScreenshot.path);
    for (const char* path : {screenshot.path, nextScreenshot.path})
        EXPECT_THAT(Delivered(path), testing::StartsWith("BM"));
    linked.ExpectUnchanged();
    planted.ExpectUnchanged();
}

TEST_F(CaptureFileTest, OneThatCouldNotBeWrittenIsRefusedAndRemoved)
{
    RequestScreenshots(*host);
    for (const uint32_t delivery : {kKeep, kStream})
    {
        StartSnapshot(delivery);
        const FullDisk full;
        driver.Swap();
        ExpectRefusedWithoutAScreenshot();
    }
}

TEST_F(CaptureFileTest, OneThatFindsEveryNameTakenIsRefusedAndRemoved)
{
    RequestScreenshots(*host);
    StartSnapshot();
    const uint32_t first = NumberOf(device.Files().at(0));
    // Each of the two files tries its own number and the next ones; the screenshot's own number is the next.
    for (uint32_t number = first; number <= first + 2 * ZyvShim::kNameAttempts; ++number)
    {
        for (const char* suffix : {kSnapshotSuffix, kScreenshotSuffix})
            std::filesystem::create_directory(folder / NameOf(number, suffix));
    }

    driver.Swap();
    ExpectRefusedWithoutAScreenshot();
}

TEST_F(CaptureFileTest, OneOfWhichNoHostLearnsIsRemovedUnlessItIsKept)
{
    using enum ZyvShim::Unannounced;
    host->Vanish();
    for (const auto unannounced : {Removed, Kept})
    {
        {
            ZyvShim::CaptureFile file;
            ASSERT_NE(file.Stream(), nullptr);
            EXPECT_TRUE(ZyvShim::HandOver<SnapshotFile>(file, ".KVR.tmp", kTokenDCAPFile, 0, unannounced));
        }
        std::vector<std::string> left;
        for (const std::filesystem::path& file : Leftovers(device))
            left.push_back(file.filename());
        if (unannounced == Removed)
            EXPECT_THAT(left, IsEmpty());
        else
            EXPECT_THAT(left, testing::ElementsAre(testing::EndsWith(".KVR.tmp")));
    }
}

}  // namespace
}  // namespace ZyvTest
