/*
 * Checks how the counters that a host asks for are sampled in windows between swaps, and how their
 * values reach the host. Requests change the set of wanted counters, a monitor takes up that set
 * when a window begins, and the window is later read with the set it began with. A test therefore
 * starts sampling, makes its requests, swaps once to begin a window and once more to read it. The
 * fake driver supplies the values and the failures and records the calls that the shim makes.
 */
#include "shim/runtime/state/ProfilerShimState.h"
#include "shim/runtime/state/ShimLock.h"
#include "tests/shim/support/ShimTest.h"

#include <unistd.h>

namespace ZyvTest
{
namespace
{

using namespace ZyvStream;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// Each test calls StartSampling itself, which leaves it room to change the fake driver before the
// application starts.
class Counters : public ShimTest
{
protected:
    Counters() { AddFakeMonitors(driver); }

    // Every swap then ends one window and begins the next.
    void StartSampling()
    {
        StartApplication();
        ConnectHost();
        host->Set(kTokenSetSamplePeriod, 0);
        host->Command(kTokenMetricsOn, 0, BytesOf(MetricsOnCommand{.periodMs = 0}));
    }

    // The group can be varied to ask for one that the driver does not have.
    void Request(uint32_t counter, bool enable = true, uint32_t group = kCounterGroup)
    {
        const CounterCommand command = {
            .list = kPeriodicCounters, .enable = enable, .group = group, .counter = counter};
        host->Command(kTokenCounterRequest, 1, BytesOf(command));
    }

    // The counters of a whole window that begins after the requests made so far.
    std::vector<uint32_t> SampledCounters()
    {
        // This swap ends the window in progress, which may have begun before the latest requests,
        // so its values are thrown away. The second swap ends a window that ran wholly under the
        // current set.
        driver.Swap();
        host->TakeAll(kTokenCounterValue);
        driver.Swap();
        std::vector<uint32_t> counters;
        for (const Token& token : host->TakeAll(kTokenCounterValue))
            counters.push_back(token.As<CounterValue>().counter);
        return counters;
    }
};

TEST_F(Counters, ValuesOfAllFourTypesArriveWhole)
{
    StartSampling();
    for (const uint32_t counter : {kU32Counter, kU64Counter, kFloatCounter, kPercentageCounter})
        Request(counter);
    // The first swap begins a window with the four counters and the second reads it. Exactly four
    // records, each covering one window, show that the first swap sent none.
    driver.Swap();
    driver.Swap();

    std::vector<std::pair<uint32_t, uint64_t>> values;
    for (const Token& token : host->TakeAll(kTokenCounterValue))
    {
        const auto record = token.As<CounterValue>();
        values.emplace_back(record.valueType, record.value);
        // The token carries the id of the thread that swapped, here the test's own.
        EXPECT_EQ(token.header.argument, static_cast<uint32_t>(gettid()));
        EXPECT_EQ(std::tuple(record.size, record.list, record.group, record.windows, record.context),
                  std::tuple(64, 0x71000001, kCounterGroup, 1, ToWord(context)));
        // The milliseconds are cut off and not rounded: 1999 microseconds would give 1.
        EXPECT_EQ(record.windowMs, record.windowUs / 1000);
    }
    using testing::Pair;
    // The values come in the order in which the counters were requested.
    EXPECT_THAT(values, ElementsAre(Pair(0x72000001, kU32Value), Pair(0x72000002, kU64Value),
                                    Pair(0x72000003, ToWord(kFloatValue)), Pair(0x72000004, ToWord(kPercentageValue))));

    for (const DriverCall& call : driver.Calls({Entry::glBeginPerfMonitorAMD, Entry::glGetError, Entry::glFinish}))
        EXPECT_TRUE(call.suspended) << NameOf(call.entry);
}

TEST_F(Counters, TheHostsLastWordOnACounterHolds)
{
    StartSampling();
    Request(kU32Counter);
    EXPECT_THAT(SampledCounters(), ElementsAre(kU32Counter));

    // Both pairs of opposite requests arrive between two swaps, and only the later one of each
    // pair counts. The first counter stays and the float counter never comes in.
    Request(kU32Counter, false);
    Request(kU32Counter);
    Request(kFloatCounter);
    Request(kFloatCounter, false);
    EXPECT_THAT(SampledCounters(), ElementsAre(kU32Counter));

    host->Command(kTokenMetricsOff);
    EXPECT_THAT(SampledCounters(), IsEmpty());
}

TEST_F(Counters, AMonitorThatIsMadeAnewKeepsToTheHostsLastWord)
{
    // Destroying another context ends and deletes the current monitor, so the next one has to be
    // built from the remembered requests.
    const auto renewMonitor = [&] { driver.DestroyContext(driver.CreateContext()); };
    StartSampling();
    // The float counter is asked for twice and cancelled once. Requests are not added up, so one
    // cancellation is enough.
    for (const uint32_t counter : {kU32Counter, kFloatCounter, kFloatCounter})
        Request(counter);
    Request(kFloatCounter, false);
    renewMonitor();
    EXPECT_THAT(SampledCounters(), ElementsAre(kU32Counter));

    host->Command(kTokenMetricsOff);
    // This swap ends the running window before the monitor goes. The new monitor must not bring
    // the old counters back.
    driver.Swap();
    renewMonitor();
    EXPECT_THAT(SampledCounters(), IsEmpty());
}

TEST_F(Counters, AWindowIsReadWithTheCountersThatItCounted)
{
    StartSampling();
    Request(kFloatCounter);
    // Called for its swaps: the window that is now open began with the float counter alone. The
    // next request comes too late for it, so the swap after that reads one value and not two.
    SampledCounters();
    Request(kU32Counter);
    driver.Swap();
    EXPECT_EQ(host->TakeAll(kTokenCounterValue).size(), 1U);
}

TEST_F(Counters, AWindowIsReadOnlyOnceTheSamplePeriodHasPassed)
{
    constexpr std::chrono::hours kPeriod{1};
    StartSampling();
    // The hour is sent as 3,600,000 milliseconds, far longer than the test runs, so no window
    // falls due by itself.
    host->Set(kTokenSetSamplePeriod, std::chrono::milliseconds(kPeriod).count());
    Request(kU32Counter);
    for (int frame = 0; frame < 3; ++frame)
        driver.Swap();
    EXPECT_THAT(host->TakeAll(kTokenCounterValue), IsEmpty());

    // As if the first sample had been taken a period ago.
    {
        const ZyvShim::ShimLock lock;
        // Times are kept in microseconds, so the hour is 3,600,000,000 here. Moving the last
        // sample back by one period makes the window due at the next swap without any waiting.
        for (const ZyvShim::ContextReference& record : ZyvShim::GetProfilerShimState().contexts)
            record->lastSampleTime = record->lastSampleTime - std::chrono::microseconds(kPeriod).count();
    }
    driver.Swap();
    EXPECT_EQ(host->TakeAll(kTokenCounterValue).size(), 1U);
}

TEST_F(Counters, RequestsThatCannotBeMetAreLoggedAndChangeNothing)
{
    StartSampling();
    driver.Swap();
    Request(kU32Counter, true, kCounterGroup + 1);
    Request(0xAB);
    // The repeated counter takes no place. Four distinct ones fill the group and only the fifth is
    // turned away; if the repeat counted, the percentage counter would be refused as well.
    for (const uint32_t counter :
         {kU32Counter, kU32Counter, kU64Counter, kFloatCounter, kPercentageCounter, kStrangeCounter})
        Request(counter);

    // Capturing begins after the requests and still catches their messages, since requests are
    // tried at the next swap and not when they arrive.
    testing::internal::CaptureStderr();
    EXPECT_THAT(SampledCounters(), ElementsAre(kU32Counter, kU64Counter, kFloatCounter, kPercentageCounter));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "I/VelmarGLES-0: Group ID not found for this Monitor\n"
              "I/VelmarGLES-0: Counter ID 0xAB not valid for Group 0x3\n"
              "I/VelmarGLES-0: Too many active counters for this Monitor Group\n");
}

TEST_F(Counters, ResultsThatEndEarlyAreNotReadBeyondTheirSize)
{
    // Installed over the constructor's monitors, with results that now stop before the second
    // counter's value is complete. The first value is whole and is still sent.
    AddFakeMonitors(driver, 4);
    StartSampling();
    Request(kU32Counter);
    Request(kU64Counter);
    EXPECT_THAT(SampledCounters(), ElementsAre(kU32Counter));
}

TEST_F(Counters, AFailingMonitorCostsOnlyItsValues)
{
    StartSampling();
    Request(kU32Counter);
    const auto answer = [&](GLuint available, GLuint size) {
        // The arguments are copied because the handler runs after answer has returned. The last
        // parameter, the number of bytes written, is left untouched, which gives the fifth case
        // its mismatch with a size of 12.
        driver.On<Entry::glGetPerfMonitorCounterDataAMD>([=](GLuint, GLenum name, GLsizei, GLuint* out, GLint*) {
            *out = name == GL_PERFMON_RESULT_AVAILABLE_AMD ? available : size;
        });
    };
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[&] { driver.On<Entry::glGetPerfMonitorCounterInfoAMD>([](auto...) {}); }, "Unknown Counter Type"},
        {[&] { answer(GL_FALSE, 12); }, ""},
        {[&] { answer(GL_TRUE, 0); }, "No Monitor data available"},
        {[&] { answer(GL_TRUE, 0xFFFFFFFF); }, "Couldn't allocate memory for Counter Data"},
        {[&] { answer(GL_TRUE, 12); }, "Not all reported available counter data was written"},
        {[&] { driver.Returns(Entry::glGetError, GL_INVALID_OPERATION), Request(kU32Counter, false); },
         "Failed to remove counter.  GlError = 0x502"},
    };
    // The cases build on each other, since a handler stays until a later case replaces it. An
    // empty message matches any output, so for a result that is not yet available only the lack of
    // values is checked.
    for (const auto& [fail, message] : cases)
    {
        fail();
        testing::internal::CaptureStderr();
        EXPECT_THAT(SampledCounters(), IsEmpty());
        EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr(message));
    }
}

TEST_F(Counters, TheFrameRateIsSentWithoutAnyCounter)
{
    StartSampling();
    host->Set(kTokenFrameTime, 1);
    // The comma operator swaps once per poll and then looks for the token, so the waiting itself
    // makes the frames that are measured.
    ASSERT_TRUE(WaitFor([&] { return driver.Swap(), host->Has(kTokenFrameTime); }));

    // WaitFor sleeps for a millisecond between frames.
    const auto rate = host->Take(kTokenFrameTime).As<FrameRate>();
    EXPECT_GT(rate.framesPerSecond, 0);
    EXPECT_LT(rate.framesPerSecond, 1000);
    EXPECT_EQ(rate.context, ToWord(context));
    EXPECT_EQ(driver.Count(Entry::glBeginPerfMonitorAMD), 0U);
}

TEST_F(Counters, OnlyAMonitorsOwnThreadDeletesItInTheDriver)
{
    const std::set<Entry> teardown = {Entry::glEndPerfMonitorAMD, Entry::glSelectPerfMonitorCountersAMD,
                                      Entry::glDeletePerfMonitorsAMD};
    StartSampling();
    Request(kU32Counter);
    SampledCounters();
    driver.ClearCalls();
    // The swapping thread owns the monitor and may therefore delete it, once it has been ended and
    // its counter selection changed.
    driver.DestroyContext(driver.CreateContext());
    EXPECT_THAT(driver.CallNames(teardown),
                ElementsAre("glEndPerfMonitorAMD", "glSelectPerfMonitorCountersAMD", "glDeletePerfMonitorsAMD"));

    // The next monitor starts with the counters that were asked for.
    EXPECT_THAT(SampledCounters(), ElementsAre(kU32Counter));
    driver.ClearCalls();
    // Here another thread stops the driver, and none of the teardown calls may come from it.
    std::thread([&] { driver.Stop(); }).join();
    EXPECT_THAT(driver.CallNames(teardown), IsEmpty());
}

}  // namespace
}  // namespace ZyvTest
