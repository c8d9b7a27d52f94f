// How the files of a snapshot reach the host, and that none stays behind when they do not.
#include "shim/runtime/capture/FileHandOver.h"

#include "tests/shim/capture/FakeCaptureTest.h"

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <sstream>

namespace ZyvTest
{
namespace
{

using namespace ZyvStream;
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

TEST_F(CaptureFileTest, OneThatCouldNotBeWrittenIsRemoved)
{
    RequestScreenshots(*host);
    for (const uint32_t delivery : {kKeep, kStream})
    {
        StartSnapshot(delivery);
        const FullDisk full;
        driver.Swap();
        ExpectNothingDeliveredOrLeft();
    }
}

TEST_F(CaptureFileTest, OneThatCouldNotBeRenamedIsRemoved)
{
    RequestScreenshots(*host);
    StartSnapshot();
    const std::string snapshot = device.Files().at(0).stem();
    std::ostringstream screenshot;
    screenshot << std::hex << std::stoul(snapshot, nullptr, 16) + 1;
    std::filesystem::create_directory(folder / (snapshot + ".KVR.tmp"));
    std::filesystem::create_directory(folder / (screenshot.str() + ".KVR.bmp"));

    driver.Swap();
    ExpectNothingDeliveredOrLeft();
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
            ZyvShim::HandOver<SnapshotFile>(file, ".KVR.tmp", kTokenDCAPFile, 0, unannounced);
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
