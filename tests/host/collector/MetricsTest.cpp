/*
 * Checks how MetricAPI turns counter definitions into per-mode metric lists, and which requests
 * and values come of using them. The fixture writes definitions straight into the mode stores, so
 * a test defines its counters first and then builds a list. Switching a listed metric sends
 * requests over the paired connection, where the fake shim collects them for comparison. Samples
 * take the opposite way: a test hands them to MetricAPI by process and context and reads back the
 * slot or the derived value.
 */
#include "host/collector/metrics/MetricAPI.h"
#include "tests/host/collector/PairedConnection.h"

#include <unistd.h>

#include <deque>

using namespace ZyvProfiler;
using namespace ZyvTest;
using namespace testing;

namespace
{

class Metrics : public PairedConnection
{
protected:
    static constexpr uint32_t kValid = 0;

    // The base class has already built the connection whose address is passed here. With true as
    // the last argument, lists come out empty, as the superuser test shows.
    Metrics() { metrics.Init(&connection, "GPU", false); }

    void Define(const char* name, const char* description, const char* key, uint32_t state = kValid,
                const std::vector<MetricCountable>& countables = {{1, 2}})
    {
        // The index doubles as the id that ties a definition to its countables.
        const auto id = static_cast<uint32_t>(definitions.size());
        definitions.push_back({name, description, key, id, state});
        // Two stores are filled, yet the render-call list shows these metrics too, as the first
        // test expects.
        for (const uint32_t mode : {kMetricModePeriodic, kMetricModeDrawcall})
        {
            metrics.StoreOf(mode).definitions.push_back(&definitions.back());
            // Without an entry here, a definition in state kValid is left out and logged, as
            // "Uncounted" is.
            if (!countables.empty())
                metrics.StoreOf(mode).countables[id] = countables;
        }
    }

    std::vector<MetricRecord*> Build(uint32_t mode, uint32_t owner = kNoProcess, uint64_t context = 0)
    {
        std::vector<MetricRecord*> records;
        metrics.BuildMetricList(owner, context, mode, records);
        return records;
    }

    // Each as "id mask name".
    static std::vector<std::string> Describe(const std::vector<MetricRecord*>& records)
    {
        std::vector<std::string> lines;
        for (const MetricRecord* record : records)
            lines.push_back(std::to_string(record->id) + " " + std::to_string(record->modeMask) + " " + record->name);
        return lines;
    }

    // Returns what this one switch sent; an empty result means that the shim was asked for nothing
    // new.
    std::vector<Request> Switch(uint32_t mode, const MetricRecord* metric, bool enable)
    {
        metrics.SetMetricEnabled(kPid, mode, metric, enable);
        return shim.Drain();
    }

    // The stores keep pointers to these elements. A deque leaves them in place when it grows at
    // the end, where a vector could move them.
    std::deque<MetricDefinition> definitions;
    MetricAPI metrics;
};

TEST_F(Metrics, EachModeListsWhatMakesSenseInIt)
{
    EXPECT_THAT(metrics.GetSupportedMetrics(), IsEmpty());
    Define("Plain", nullptr, "A");
    Define("Clocks / Second", "Clocks per second.", "B");
    Define("Odd rate", "Things per second.", "C");
    Define("Utilization", "", "GPU_PERCENT_UTILIZATION");
    Define("Heading", "", "D", 5, {});
    Define("Broken", "", "E", 3);
    Define("Uncounted", "", "F", kValid, {});
    Define("% Busy", "", "G");
    Define("Plain", "The same name", "H");
    Define("The same key", "", "A");
    Define(nullptr, "", "I");
    metrics.StoreOf(kMetricModeDrawcall).definitions.push_back(nullptr);

    // Ids count listed records only: "Heading" is defined fifth but is third here, hence 4096 + 3
    // = 4099. The per-second metric is renamed, and the one known as a rate only by its
    // description is dropped.
    EXPECT_THAT(Describe(metrics.GetSupportedMetrics()),
                ElementsAre("4097 2 Plain", "4098 2 Clocks", "4099 0 Heading"));
    EXPECT_THAT(Describe(Build(kMetricModeRenderCall)), ElementsAre("8193 4 Plain", "8194 4 Clocks", "8195 0 Heading"));
    // Rates keep their names in this mode, and three built-in entries follow the defined ones.
    EXPECT_THAT(Describe(Build(kMetricModePeriodic)),
                ElementsAre("16385 1 Plain", "16386 1 Clocks / Second", "16387 1 Odd rate", "16388 1 Utilization",
                            "16389 0 Heading", "16390 0 EGL", "16391 1 FPS", "16392 1 Avg Frame Time"));
    EXPECT_THAT(log->Lines(), HasMessage("Skipping metric 'Broken' because it is invalid (state 3)."));
    EXPECT_THAT(log->Lines(), HasMessage("Unable to find countables for metric: 'Uncounted'"));

    const MetricRecord* const clocks = metrics.FindMetricByKey(kNoProcess, 0, kMetricModeDrawcall, "B");
    ASSERT_EQ(clocks, metrics.FindMetric(4098));
    EXPECT_EQ(clocks->description, "Number of GPU clocks");
    EXPECT_EQ(metrics.FindMetric(4100), nullptr);
    // The list was built for kNoProcess, so a search under kPid finds nothing.
    EXPECT_EQ(metrics.FindMetricByName(kPid, 0, kMetricModeDrawcall, "Plain"), nullptr);
}

TEST_F(Metrics, UtilizationIsForTheSuperuserAndNothingIsListedWhenDisabled)
{
    Define("GPU % Utilization", "", "A");
    EXPECT_THAT(Build(kMetricModeDrawcall), SizeIs(getuid() == 0 ? 1 : 0));
    metrics.Init(&connection, "GPU", true);
    EXPECT_THAT(Build(kMetricModePeriodic), IsEmpty());
}

TEST_F(Metrics, ASharedCountableIsRequestedByTheFirstMetricAndGivenUpByTheLast)
{
    Define("One", "", "A", kValid, {{1, 2}});
    Define("Two", "", "B", kValid, {{1, 2}, {3, 4}});
    for (const uint32_t mode : {kMetricModeDrawcall, kMetricModeRenderCall})
    {
        const auto request = [mode](uint32_t on, uint32_t group, uint32_t countable) {
            return mode == kMetricModeDrawcall ? Request{0x01020018, 1, 0, 0, 0, on, group, countable}
                                               : Request{0x0102000A, 1, 24, 1, 0x71000002, on, group, countable};
        };
        const std::vector<MetricRecord*> list = Build(mode);
        // Disabling a metric that is not enabled sends nothing.
        EXPECT_THAT(Switch(mode, list[0], false), IsEmpty());
        EXPECT_THAT(Switch(mode, list[0], true), ElementsAre(request(1, 1, 2)));
        // Enabling twice must count once; otherwise countable {1, 2} would still be held when the
        // second metric is switched off at the end.
        EXPECT_THAT(Switch(mode, list[0], true), IsEmpty());
        EXPECT_THAT(Switch(mode, list[1], true), ElementsAre(request(1, 3, 4)));
        EXPECT_THAT(Switch(mode, list[0], false), IsEmpty());

        // The stale 1 shows that the call replaces the vector's contents.
        std::vector<uint64_t> enabled = {1};
        metrics.GetEnabledMetrics(enabled, kPid, mode);
        EXPECT_THAT(enabled, ElementsAre(list[1]->id));
        EXPECT_THAT(Switch(mode, list[1], false), ElementsAre(request(0, 1, 2), request(0, 3, 4)));
    }
}

TEST_F(Metrics, PeriodicSamplingAndFrameTimesRunWhileAMetricNeedsThem)
{
    Define("Counter", "", "A");
    const std::vector<MetricRecord*> list = Build(kMetricModePeriodic);
    // Index 1 is the "EGL" heading, which cannot be measured.
    const MetricRecord *counter = list[0], *fps = list[2], *frameTime = list[3];
    const Request timesOn = {0x02020012, 1, 0, 1}, timesOff = {0x02020012, 1, 0, 0};

    EXPECT_THAT(Switch(1, counter, true),
                ElementsAre(Request{0x0102000A, 1, 24, 1, 0x71000001, 1, 1, 2}, Request{0x01020008, 0, 0, 50, 0, 0}));
    EXPECT_THAT(Switch(1, fps, true), ElementsAre(timesOn));
    // The second frame-time metric repeats the request, but only the last one to go sends
    // timesOff.
    EXPECT_THAT(Switch(1, frameTime, true), ElementsAre(timesOn));
    EXPECT_THAT(Switch(1, fps, false), IsEmpty());
    EXPECT_THAT(Switch(1, frameTime, false), ElementsAre(timesOff));
    EXPECT_THAT(Switch(1, counter, false),
                ElementsAre(Request{0x0102000A, 1, 24, 1, 0x71000001, 0, 1, 2}, Request{0x01020009, 0}, timesOff));
}

TEST_F(Metrics, SamplesAreKeptForTheirContextOrForAll)
{
    Define("Counter", "", "A");
    const std::vector<MetricRecord*> list = Build(kMetricModePeriodic, kPid, 10);
    Switch(1, list[2], true);
    const auto valueIn = [&](uint64_t context) {
        return metrics.GetCounterSlot(kPid, context, 1, 1, 2).value().sample.value;
    };

    // The time is in microseconds: 500'000 reads back as 0.5 seconds. Context 10 has a slot but no
    // valid sample.
    metrics.OnMetricValue(kPid, 20, 1, 2, 500'000, 5);
    EXPECT_EQ(valueIn(20), 5);
    EXPECT_EQ(metrics.GetCounterSlot(kPid, 20, 1, 1, 2)->seconds, 0.5);
    EXPECT_FALSE(metrics.GetCounterSlot(kPid, 10, 1, 1, 2).value().sample.valid);
    // Context 0 stands for all contexts, so the 6 replaces the 5 in context 20 and also reaches
    // context 10.
    metrics.OnMetricValue(kPid, 0, 1, 2, 0, 6);
    EXPECT_EQ(valueIn(10), 6);
    EXPECT_EQ(valueIn(20), 6);

    // One rate feeds both metrics: 50 frames per second give 1 / 50 = 0.02 seconds a frame. A rate
    // of 0 gives 0 instead of a division by zero.
    metrics.OnFrameTime(kPid, 10, 50);
    EXPECT_EQ(metrics.GetDerivedValue(kPid, 10, 1, list[2]), 50);
    EXPECT_EQ(metrics.GetDerivedValue(kPid, 10, 1, list[3]), 0.02);
    metrics.OnFrameTime(kPid, 10, 0);
    EXPECT_EQ(metrics.GetDerivedValue(kPid, 10, 1, list[3]), 0);
}

}  // namespace
