#pragma once

#include "tests/shim/capture/CaptureSupport.h"
#include "tests/support/WaitFor.h"
#include "tests/support/gl/GlSupport.h"

#include <gmock/gmock.h>

namespace ZyvTest
{

// A program that really renders, through the workstation driver and the loaded library, and its host.
class RenderedCaptureTest : public testing::Test
{
protected:
    static constexpr Size kSize = {5, 3};

    explicit RenderedCaptureTest(const char* driverLevel = "3") : level{"ZYV_DRIVER_LEVEL", driverLevel}
    {
        host.Set(ZyvStream::kTokenSetAutoDelimiter, 0);  // swaps alone end frames, however long those take
        RequestScreenshots(host, false);                 // the shim outlives a test
    }

    static uint32_t IdOf(const HeadlessContext& named)
    {
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(named.Handle()));
    }

    void StartSnapshot(const HeadlessContext& on, uint32_t delivery)
    {
        RequestSnapshot(host, IdOf(on), delivery);
        on.Swap();
        ASSERT_EQ(host.Take(ZyvStream::kTokenSnapshotStarted).header.argument, IdOf(on));
    }

    // The file that the next `token` from `from` announces, which is then removed.
    template <typename Announcement>
    std::vector<uint8_t> Fetch(TestHost& from, ZyvStream::TokenId token, const std::string& suffix)
    {
        const std::filesystem::path path = from.Take(token).As<Announcement>().path;
        EXPECT_EQ(path.parent_path(), folder);
        EXPECT_THAT(path.filename().string(), testing::MatchesRegex("[0-9a-f]+" + suffix));
        EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms{0666});
        std::vector<uint8_t> contents = ReadFile(path);
        std::filesystem::remove(path);
        return contents;
    }

    const ScopedVariable level;
    const DeviceRoot device;
    const std::filesystem::path folder = device.MakeDirectory("/sdcard");
    const HeadlessDisplay display;
    const HeadlessContext context{display, kSize};
    TestHost host;
};

}  // namespace ZyvTest
