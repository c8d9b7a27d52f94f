#include "shim/runtime/utils/PropertySwitch.h"
#include "tests/shim/support/ShimTest.h"

#include <fstream>

namespace ZyvTest
{
namespace
{

using namespace ZyvStream;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

class Startup : public ShimTest
{
protected:
    Startup()
    {
        driver.On<Entry::kDrvSetOption>([this](uint32_t key, const char* value) {
            const std::lock_guard guard(m_mutex);
            m_options.emplace_back(key, value != nullptr ? value : "reset");
        });
    }

    std::vector<std::pair<uint32_t, std::string>> TakeOptions()
    {
        const std::lock_guard guard(m_mutex);
        return std::exchange(m_options, {});
    }

    void TearDown() override { driver.Stop(); }

private:
    std::mutex m_mutex;
    std::vector<std::pair<uint32_t, std::string>> m_options;
};

TEST(PropertySwitch, OnlyWholeWordsInOneCaseCount)
{
    using ZyvShim::PropertySwitch;
    const std::pair<const char*, std::optional<bool>> cases[] = {
        {"TRUE", true}, {"y", true}, {"on", true}, {"NO", false}, {"0", false}, {"True", {}}, {"1 ", {}}, {"", {}},
    };
    for (const auto& [text, expected] : cases)
    {
        const ScopedVariable property("DEBUG_EGL_PROFILER_SCOPETEST", text);
        for (const bool fallback : {false, true})
            EXPECT_EQ(GetPropertySwitch(PropertySwitch::ScopeTest, fallback), expected.value_or(fallback)) << text;
    }
}

TEST_F(Startup, SnapshotsAreEnabledInTheDriverUnlessSwitchedOff)
{
    const std::set<Entry> services = {Entry::kDrvSnapshotInit, Entry::kDrvSnapshotEnable, Entry::kDrvHooksChanged};
    driver.Start(2);
    EXPECT_THAT(driver.CallNames(services), ElementsAre("kDrvSnapshotInit", "kDrvSnapshotEnable", "kDrvHooksChanged"));
    driver.Stop();
    driver.ClearCalls();

    const ScopedVariable property("DEBUG_EGL_PROFILER_SNAPSHOT", "0");
    StartApplication();
    EXPECT_EQ(driver.Count(Entry::kDrvSnapshotInit), 0U);
    EXPECT_EQ(TestHost(ConnectOverTcp()).Sync().back().As<uint32_t>(), 0U);
    driver.Stop();
}

TEST_F(Startup, TheFirstEglCallTellsTheDriverAgainThatItsEntriesHaveChanged)
{
    driver.Start(2);
    driver.ClearCalls();
    context = driver.CreateContext();
    EXPECT_EQ(driver.Count(Entry::kDrvHooksChanged), 1U);

    // Neither later calls nor a host that connects tell it again.
    driver.MakeCurrent(context);
    ConnectHost();
    driver.Swap();
    EXPECT_EQ(driver.Count(Entry::kDrvHooksChanged), 1U);
}

// Without the lifecycle wrappers the shim sees a context only as an EGL call begins. As an eglMakeCurrent
// begins, the context is on its way out.
TEST_F(Startup, AContextThatIsOnlyMadeCurrentAndLetGoIsNotAnnouncedButGivesTheRenderer)
{
    const ScopedVariable noWrappers("DEBUG_EGL_PROFILER_STDDELIM", "0");
    StartApplication(3);
    ASSERT_THAT(driver.WrappedEntries(ZyvDriver::kPrimaryVariant), IsEmpty());
    driver.MakeCurrent(EGL_NO_CONTEXT);

    const std::vector<Token> handshake = TestHost(ConnectOverTcp()).Sync();
    const auto idOf = [](const Token& token) { return token.header.id; };
    EXPECT_EQ(std::ranges::count(handshake, kTokenContextInfo, idOf), 0);
    const auto process = std::ranges::find(handshake, kTokenProcessInfo, idOf);
    ASSERT_NE(process, handshake.end());
    EXPECT_STREQ(process->As<ProcessIdentification>().renderer, FakeDriver::kRenderer);
}

TEST_F(Startup, OldCaptureFilesOfThisProgramAreRemoved)
{
    const std::filesystem::path folder = device.MakeDirectory("/data/data/shim_test");
    const std::filesystem::path below = device.MakeDirectory("/data/data/shim_test/files");
    for (const auto& path : {folder / "1a.KVR.tmp", folder / "; rm.KVR.bmp", folder / "save.tmp", below / "2.KVR.tmp"})
        std::ofstream(path).put('x');

    driver.Start(2);
    EXPECT_THAT(device.Files(), ElementsAre(below / "2.KVR.tmp", folder / "save.tmp"));
}

TEST_F(Startup, EglInitializeSetsTheDriverOptionsThatTheSwitchesAskFor)
{
    driver.Start(2);
    driver.Call<Entry::eglInitialize>(kDisplay, nullptr, nullptr);
    EXPECT_THAT(TakeOptions(), ElementsAre(Pair(0x7EF477F0, "1")));

    const ScopedVariable wallTime("DEBUG_EGL_PROFILER_FORCEWALLTIME", "0");
    const ScopedVariable binaries("DEBUG_EGL_PROFILER_BINARYPROGRAM", "0");
    driver.Call<Entry::eglInitialize>(kDisplay, nullptr, nullptr);
    EXPECT_THAT(TakeOptions(), ElementsAre(Pair(0x35475BE0, "1"), Pair(0x16F0470B, "1")));
}

TEST_F(Startup, OptionOverridesReachTheDriverAtAFrameEndAndGoWithTheHost)
{
    StartApplication();
    ConnectHost();
    host->Switch(kTokenDriverOptionB2, IdOf(context));
    host->Switch(kTokenDriverOptionA, IdOf(context));
    host->Switch(kTokenControlBit3, 0);
    EXPECT_THAT(TakeOptions(), IsEmpty());

    driver.Swap();
    EXPECT_THAT(TakeOptions(), ElementsAre(Pair(0x3708F37E, "4"), Pair(0x8AB730FF, "0x0001a8a8")));
    EXPECT_THAT(driver.Calls({Entry::kDrvControlBit3}).at(0).arguments, ElementsAre(1));

    host->Switch(kTokenDriverOptionB2, IdOf(context), false);
    host->Switch(kTokenDriverOptionB1, IdOf(context));
    Override(kTokenControlBit3, false);
    EXPECT_EQ(TakeOptions().back(), std::pair(0x8AB730FFU, std::string("0x0001a8a4")));

    host->Vanish();
    EXPECT_THAT(TakeOptions(), ElementsAre(Pair(0x3708F37E, "reset"), Pair(0x8AB730FF, "reset")));
    driver.Swap();
    driver.Swap();
    ASSERT_EQ(driver.Count(Entry::kDrvControlBit3), 1U);
    EXPECT_THAT(driver.Calls({Entry::kDrvControlBit3})[0].arguments, ElementsAre(1));
}

TEST_F(Startup, AtLevelThreeTheHostsRequestsBringMoreWrappers)
{
    const ScopedVariable property("DEBUG_EGL_PROFILER_PROGOVERRIDES", "1");
    StartApplication(3);
    ConnectHost();
    Override(kTokenSkipFlush, false);
    EXPECT_EQ(driver.WrappedEntries(ZyvDriver::kSecondaryVariant).size(), 21U + 1);
    Override(kTokenProgramOverrides);
    EXPECT_EQ(driver.WrappedEntries(ZyvDriver::kSecondaryVariant).size(), 21U + 65);

    // Even for a context that does not exist.
    host->Switch(kTokenSkipFlush, 0xBAD);
    driver.Swap();
    EXPECT_EQ(driver.WrappedEntries(ZyvDriver::kSecondaryVariant).size(), 562U);
    EXPECT_EQ(driver.Count(Entry::kDrvHooksChanged), 1U);
    driver.Stop();
}

TEST_F(Startup, ADriverWithNoServicesAtAllStillRuns)
{
    for (const Entry service : ZyvDriver::kServices)
        driver.Remove(service);
    driver.Remove(Entry::eglTerminate);
    StartApplication();
    ConnectHost();
    host->Command(kTokenMetricsOn);
    host->Command(kTokenScopeMetric, 1, BytesOf(ScopeMetricCommand{.add = 1}));
    host->Set(kTokenScopeStart, kScopeModeDrawcalls);
    Override(kTokenForceDepthNever);
    driver.Draw();
    driver.Swap();
    EXPECT_EQ(driver.Count(Entry::glDrawArrays), 1U);

    // A wrapper over an empty slot answers as a skipped call does.
    EXPECT_EQ(driver.Call<Entry::eglTerminate>(kDisplay), EGL_TRUE);
}

}  // namespace
}  // namespace ZyvTest
