/*
 * Exercises the runtime's memory, mutex, logging and file helpers with real blocks, threads and
 * files. The memory tests watch releases through __wrap_free, which notes addresses in g_held
 * while BlocksFreedBy runs. The file tests create a DeviceRoot first, so that device paths such as
 * "/sdcard" lie in a temporary folder. Both renaming tests install refused system calls on a
 * short-lived thread and join it before they look at the results, which leaves the test's own
 * thread unrestricted.
 */
#include "shim/runtime/utils/Files.h"
#include "shim/runtime/utils/LogTag.h"
#include "tests/support/Environment.h"
#include "tests/support/RefusedCalls.h"
#include "tests/support/WaitFor.h"

#include <ZyvProfiler/OsUtils.h>
#include <ZyvProfiler/WyxMemory.h>
#include <ZyvProfiler/WyxMutex.h>

#include <gmock/gmock.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

// This program is linked so that every call of free in it comes to __wrap_free, and __real_free is free itself.
extern "C" void __real_free(void* block);  // NOLINT(bugprone-reserved-identifier): the linker's name

namespace
{

// While a test holds them, blocks are noted instead of freed: a wrong one then fails the test and cannot corrupt
// the heap, and a missing one fails it in every build, not only where a leak checker runs.
struct HeldFrees
{
    static constexpr size_t kRoom = 4;
    std::atomic<bool> holding = false;
    std::atomic<size_t> count = 0;
    std::array<std::atomic<void*>, kRoom> blocks = {};
};
// Its members start from constants, so a free that happens before dynamic initialisation already
// finds holding false.
HeldFrees g_held;

}  // namespace

extern "C" void __wrap_free(void* block)  // NOLINT(bugprone-reserved-identifier)
{
    // A null block is passed on without being counted, so freeing null looks the same to a test as
    // freeing nothing.
    if (!g_held.holding || block == nullptr)
        return __real_free(block);
    // The atomic increment gives concurrent frees different slots. A fifth free gets index 4: it
    // is counted, but its address is not stored.
    const size_t index = g_held.count++;
    if (index < HeldFrees::kRoom)
        g_held.blocks[index] = block;
}

namespace ZyvTest
{
namespace
{

using testing::Each;
using testing::MatchesRegex;

// Every block that `code` frees, none of them given back.
template <typename Code>
std::vector<void*> BlocksFreedBy(Code code)
{
    // Old addresses stay in the slots. Resetting the count is enough, because just the slots below
    // it are read back.
    g_held.count = 0;
    g_held.holding = true;
    code();
    // Holding must end before the vector is built, since growing it can release storage that would
    // otherwise be noted as the code's own.
    g_held.holding = false;
    std::vector<void*> freed;
    for (size_t index = 0; index < std::min(g_held.count.load(), HeldFrees::kRoom); ++index)
        freed.push_back(g_held.blocks[index]);
    // Six frees, for example, give four addresses followed by two nulls, so a comparison with the
    // expected list fails on length.
    freed.resize(g_held.count, nullptr);  // frees beyond the room still count
    return freed;
}

TEST(WyxMemory, NothingGivesNullAndAskedForZerosAreThere)
{
    EXPECT_EQ(WyxCalloc(0, kWyxZeroFill, WyxMemTypeDefault), nullptr);
    EXPECT_EQ(WyxRealloc(nullptr, 0, 0, WyxMemTypeDefault), nullptr);
    EXPECT_EQ(operator new(0, kWyxZeroFill, WyxMemTypeDefault, "", 0), nullptr);
    EXPECT_EQ(WyxStrDup(nullptr), nullptr);

    constexpr size_t kSize = 16;
    // WyxRealloc is not passed kWyxZeroFill, yet a block that it creates from null is expected to
    // be zeroed too.
    for (void* block : {WyxCalloc(kSize, kWyxZeroFill, WyxMemTypeDefault),
                        WyxRealloc(nullptr, kSize, 0, WyxMemTypeDefault),
                        operator new[](kSize, kWyxZeroFill, WyxMemTypeDefault, "", 0)})
    {
        EXPECT_THAT(std::vector(static_cast<char*>(block), static_cast<char*>(block) + kSize), Each(0));
        WyxFree(block, 0);
    }

    // The copy of five bytes grows to 4096, so the text has to survive the resize. The operator is
    // called by name below because a delete expression cannot pass these extra arguments.
    auto* const text = static_cast<char*>(WyxRealloc(WyxStrDup("kept"), 4096, 0, WyxMemTypeDefault));
    EXPECT_STREQ(text, "kept");
    operator delete(text, 0, "", 0);
}

TEST(WyxMemory, AnAlignedBlockIsFreedThroughTheAddressBeforeIt)
{
    // Four words: 0 and 3 are decoys that hold the block's address, 1 holds the address to free,
    // and the address of word 2 plays the aligned block.
    auto** const carved = static_cast<void**>(WyxCalloc(4 * sizeof(void*), kWyxZeroFill, WyxMemTypeDefault));
    for (void* const start : {static_cast<void*>(nullptr), static_cast<void*>(carved)})
    {
        // Only the word just before the block may be read.
        carved[0] = carved[3] = carved;
        // With null here, reading a decoy would free the block where nothing is expected. With the
        // block's address here, reading word 2, which is still zero, would free nothing where one
        // block is expected.
        carved[1] = start;
        // The block is noted and not released, so it can be used again in the next pass and is
        // really freed by WyxFree at the end.
        const std::vector<void*> freed = BlocksFreedBy([&] { WyxAlignedFree(&carved[2], 0); });
        EXPECT_EQ(freed, start != nullptr ? std::vector{start} : std::vector<void*>());
    }
    EXPECT_THAT(BlocksFreedBy([] { WyxAlignedFree(nullptr, 0); }), testing::IsEmpty());
    WyxFree(carved, 0);
}

TEST(WyxMutexTest, ItIsRecursiveExcludesOthersAndIgnoresASpareUnlock)
{
    constexpr int kRounds = 20'000;
    WyxMutex* const mutex = WyxMutex::Create(WyxMutexLevel3, 0);
    // Nobody holds the mutex yet. This unlock must leave it in a state where the rounds below
    // still exclude each other.
    mutex->Unlock();
    int count = 0;
    const auto work = [&] {
        for (int round = 0; round < kRounds; ++round)
        {
            mutex->Lock();
            mutex->Lock();
            mutex->Unlock();
            // One of the two locks has been given back, so the outer one alone protects this plain
            // int. If the first unlock released the mutex, increments could be lost and the total
            // would miss 40,000.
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

TEST(WyxMutexTest, OneThatLocksOnlyWhenSharedLetsEveryThreadThrough)
{
    WyxMutex* const mutex = WyxMutex::Create(WyxMutexLevel3, 1);
    // Held by this thread while the other one locks, which a mutex created with 0 would not allow.
    mutex->Lock();
    std::future<void> other = std::async(std::launch::async, [&] {
        mutex->Lock();
        mutex->Unlock();
    });
    // A bounded wait turns a mutex that blocks into a failed expectation instead of a hang.
    EXPECT_EQ(other.wait_for(kDeadline), std::future_status::ready);
    // Unlocking before the unbounded wait lets a blocked thread finish even when the expectation
    // failed. Destroy comes after that wait, when nobody uses the mutex any more.
    mutex->Unlock();
    other.wait();
    mutex->Destroy();
}

TEST(OsUtils, TheLogTagSaysWhereTheLibraryIsInstalled)
{
    const ScopedVariable first("RO_GFX_DRIVER_0", "com.updated");
    const ScopedVariable second("RO_GFX_DRIVER_1", "com.prerelease");
    // The package name has to be a directory of the path to count: "com.updated.so" gives 0, like
    // the empty path. Below /data the tag tells which variable matched, while the same package
    // below /vendor gives 3.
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
    // Percent signs also show that the text is not formatted a second time, which would turn each
    // pair into one. Of the 600, 511 remain, and neither the prefix nor the newline counts towards
    // them.
    WyxOsUtils::LogSystem("%s", std::string(600, '%').c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "I/VelmarGLES-0: " + std::string(511, '%') + "\n");
}

TEST(OsUtils, EachThreadAppendsToALogFileOfItsOwn)
{
    const DeviceRoot device;
    // The folder is missing, so this message is dropped. The listing below would show a file for
    // it otherwise.
    WyxOsUtils::LogToFileThreaded("lost", "no directory yet", 1);
    const std::filesystem::path folder = device.MakeDirectory("/data/vendor/gpu");
    // The last argument decides whether a newline follows: "a" with 0 and "b" with 1 make "ab\n".
    // A null name writes nothing.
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
    // The old content shows that a failed call empties the path and does not leave it as it was.
    char path[ZyvShim::kPathSize] = "stale";
    EXPECT_EQ(ZyvShim::CreateTempFile(path), nullptr);
    EXPECT_STREQ(path, "");

    // The directories appear from the least to the most preferred. Those made earlier stay in
    // place, so each new one has to win over all before it.
    for (const char* directory : {"/data/data/shim_utils_test", "/data/vendor/gpu", "/storage/sdcard1", "/sdcard",
                                  "/sdcard/Android/data/shim_utils_test/files"})
    {
        const std::filesystem::path expected = device.MakeDirectory(directory);
        EXPECT_NE(ZyvShim::CreateTempFile(path), nullptr);
        EXPECT_EQ(std::filesystem::path(path).parent_path(), expected);
        EXPECT_THAT(std::filesystem::path(path).filename(), MatchesRegex("[0-9a-f]+\\.tmp"));
    }
}

std::filesystem::path NameIn(const std::filesystem::path& folder, uint32_t number)
{
    std::ostringstream name;
    // Lower-case hexadecimal without padding, the form in which the temporary file's stem is read
    // back: 26 gives "1a.KVR.bmp".
    name << std::hex << number << ".KVR.bmp";
    return folder / name.str();
}

TEST(Files, ARenameReplacesNothingThatLiesUnderANameWhateverTheSystemLacks)
{
    const struct
    {
        const char* what;
        std::vector<Refusal> refusals;
    } cases[] = {
        {"nothing", {}},
        {"a rename that refuses to replace", {{SYS_renameat2, EINVAL}}},
        {"that and links", {{SYS_renameat2, EINVAL}, {SYS_linkat, EPERM}}},
    };
    const DeviceRoot device;
    const std::filesystem::path folder = device.MakeDirectory("/sdcard");
    const TemporaryFolder elsewhere;
    const std::filesystem::path victim = elsewhere.Path() / "victim";
    std::ofstream(victim) << "somebody else's";

    for (const auto& lacking : cases)
    {
        SCOPED_TRACE(lacking.what);
        char path[ZyvShim::kPathSize];
        ASSERT_NE(ZyvShim::CreateTempFile(path), nullptr);
        const std::string temporary = path;
        std::ofstream(temporary) << "ours";
        // The stem is the number from which the search for a free name starts. For "1a.tmp", 1a is
        // taken by a link and 1b by a file, so the result must be 1c.
        const uint32_t number = std::stoul(std::filesystem::path(temporary).stem(), nullptr, 16);
        std::filesystem::create_symlink(victim, NameIn(folder, number));
        std::ofstream(NameIn(folder, number + 1)) << "planted";

        bool refused = false;
        bool renamed = false;
        // The bools need no atomics, because join comes before they are read. If the refusals
        // cannot be installed, the rename is not tried and the test is skipped.
        std::thread([&] {
            refused = RefuseOnThisThread(lacking.refusals);
            renamed = refused && ZyvShim::RenameToFreeName(path, ".KVR.bmp");
        }).join();
        if (!refused)
            GTEST_SKIP() << "system calls cannot be refused here";

        EXPECT_TRUE(renamed);
        EXPECT_EQ(std::filesystem::path(path), NameIn(folder, number + 2));
        EXPECT_EQ(ReadText(path), "ours");
        EXPECT_FALSE(std::filesystem::exists(temporary));
        EXPECT_TRUE(std::filesystem::is_symlink(NameIn(folder, number)));
        // Creating or opening the first name through the link would have changed this file.
        EXPECT_EQ(ReadText(victim), "somebody else's");
        EXPECT_EQ(ReadText(NameIn(folder, number + 1)), "planted");
    }
}

TEST(Files, ARenameIsNotDoneWhileTheFormerNameStays)
{
    const DeviceRoot device;
    const std::filesystem::path folder = device.MakeDirectory("/sdcard");
    char path[ZyvShim::kPathSize];
    ASSERT_NE(ZyvShim::CreateTempFile(path), nullptr);
    const std::string temporary = path;
    std::ofstream(temporary) << "ours";

    // With a second name given, the first cannot be removed.
    bool refused = false;
    bool renamed = false;
    std::thread([&] {
        // The filter compares the address of the buffer, not the text in it. Removing a name that
        // is passed from another buffer is therefore still allowed, which is how the second name
        // can be taken back. The path is argument 0 of unlink and argument 1 of unlinkat.
        refused = RefuseOnThisThread({{SYS_renameat2, EINVAL},
#ifdef SYS_unlink
                                      {SYS_unlink, EACCES, Argument{0, path}},
#endif
                                      {SYS_unlinkat, EACCES, Argument{1, path}}});
        renamed = refused && ZyvShim::RenameToFreeName(path, ".KVR.bmp");
    }).join();
    if (!refused)
        GTEST_SKIP() << "system calls cannot be refused here";

    EXPECT_FALSE(renamed);
    // After a failure the caller's buffer must still hold the name under which the file can be
    // found.
    EXPECT_EQ(path, temporary);
    EXPECT_THAT(device.Files(), testing::ElementsAre(temporary)) << "the file has one name, the one that it had";
    EXPECT_EQ(ReadText(temporary), "ours");
}

}  // namespace
}  // namespace ZyvTest
