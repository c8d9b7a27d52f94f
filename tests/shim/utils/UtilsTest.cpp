#include "shim/runtime/utils/Files.h"
#include "shim/runtime/utils/LogTag.h"
#include "tests/support/Environment.h"

#include <ZyvProfiler/OsUtils.h>
#include <ZyvProfiler/WyxMemory.h>
#include <ZyvProfiler/WyxMutex.h>

#include <gmock/gmock.h>
#include <unistd.h>

#include <thread>

namespace ZyvTest
{
namespace
{

using testing::Each;
using testing::MatchesRegex;

TEST(WyxMemory, NothingGivesNullAndAskedForZerosAreThere)
{
    EXPECT_EQ(WyxCalloc(0, kWyxZeroFill, WyxMemTypeDefault), nullptr);
    EXPECT_EQ(WyxRealloc(nullptr, 0, 0, WyxMemTypeDefault), nullptr);
    EXPECT_EQ(operator new(0, kWyxZeroFill, WyxMemTypeDefault, "", 0), nullptr);
    EXPECT_EQ(WyxStrDup(nullptr), nullptr);

    constexpr size_t kSize = 16;
    for (void* block : {WyxCalloc(kSize, kWyxZeroFill, WyxMemTypeDefault),
                        WyxRealloc(nullptr, kSize, 0, WyxMemTypeDefault),
                        operator new[](kSize, kWyxZeroFill, WyxMemTypeDefault, "", 0)})
    {
        EXPECT_THAT(std::vector(static_cast<char*>(block), static_cast<char*>(block) + kSize), Each(0));
        WyxFree(block, 0);
    }

    auto* const text = static_cast<char*>(WyxRealloc(WyxStrDup("kept"), 4096, 0, WyxMemTypeDefault));
    EXPECT_STREQ(text, "kept");
    operator delete(text, 0, "", 0);
}

// The address sanitizer reports a block that is left, and one that is freed wrongly.
TEST(WyxMemory, AnAlignedBlockIsFreedThroughTheAddressBeforeIt)
{
    auto** const carved = static_cast<void**>(WyxCalloc(4 * sizeof(void*), kWyxZeroFill, WyxMemTypeDefault));
    WyxAlignedFree(&carved[2], 0);
    EXPECT_EQ(carved[0], nullptr);
    carved[1] = carved;
    WyxAlignedFree(&carved[2], 0);
}

TEST(WyxMutexTest, ItIsRecursiveExcludesOthersAndIgnoresASpareUnlock)
{
    constexpr int kRounds = 20'000;
    WyxMutex* const mutex = WyxMutex::Create(WyxMutexLevel3, 0);
    mutex->Unlock();
    int count = 0;
    const auto work = [&] {
        for (int round = 0; round < kRounds; ++round)
        {
            mutex->Lock();
            mutex->Lock();
            mutex->Unlock();
            ++count;
            mutex->Unlock();
        }
    };
    std::thread other(work);
    work();
    other.join();
    EXPECT_EQ(count, 2 * kRounds);
    mutex->Destroy();
}

TEST(OsUtils, TheLogTagSaysWhereTheLibraryIsInstalled)
{
    const ScopedVariable first("RO_GFX_DRIVER_0", "com.updated");
    const ScopedVariable second("RO_GFX_DRIVER_1", "com.prerelease");
    for (const auto& [path, tag] : {std::pair("/vendor/lib64/com.updated.so", "VelmarGLES-0"),
                                    {"/vendor/app/com.updated/lib.so", "VelmarGLES-3"},
                                    {"/data/app/com.updated/lib.so", "VelmarGLES-1"},
                                    {"/data/app/com.prerelease/lib.so", "VelmarGLES-2"},
                                    {"", "VelmarGLES-0"}})
        EXPECT_STREQ(ZyvShim::LogTagFor(path), tag) << path;
}

TEST(OsUtils, ALongMessageIsCut)
{
    testing::internal::CaptureStderr();
    WyxOsUtils::LogSystem("%s", std::string(600, '%').c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "I/VelmarGLES-0: " + std::string(511, '%') + "\n");
}

TEST(OsUtils, EachThreadAppendsToALogFileOfItsOwn)
{
    const DeviceRoot device;
    WyxOsUtils::LogToFileThreaded("lost", "no directory yet", 1);
    const std::filesystem::path folder = device.MakeDirectory("/data/vendor/gpu");
    WyxOsUtils::LogToFileThreaded("run", "a", 0);
    WyxOsUtils::LogToFileThreaded("run", "b", 1);
    WyxOsUtils::LogToFileThreaded(nullptr, "c", 1);

    const auto path = folder / ("run_" + std::to_string(getpid()) + "_" + std::to_string(gettid()) + ".log");
    EXPECT_THAT(device.Files(), testing::ElementsAre(path));
    EXPECT_EQ(ReadText(path), "ab\n");
}

TEST(OsUtils, ATemporaryFileGoesIntoTheFirstDirectoryThatAllowsIt)
{
    const DeviceRoot device;
    char path[ZyvShim::kPathSize] = "stale";
    EXPECT_EQ(ZyvShim::CreateTempFile(path), nullptr);
    EXPECT_STREQ(path, "");

    for (const char* directory : {"/data/data/shim_utils_test", "/data/vendor/gpu", "/storage/sdcard1", "/sdcard",
                                  "/sdcard/Android/data/shim_utils_test/files"})
    {
        const std::filesystem::path expected = device.MakeDirectory(directory);
        EXPECT_NE(ZyvShim::CreateTempFile(path), nullptr);
        EXPECT_EQ(std::filesystem::path(path).parent_path(), expected);
        EXPECT_THAT(std::filesystem::path(path).filename(), MatchesRegex("[0-9a-f]+\\.tmp"));
    }
}

}  // namespace
}  // namespace ZyvTest
