#include "tests/shim/support/ShimTest.h"

#include <ZyvProfiler/ScopeFrameMarker.h>

#include <unistd.h>

namespace ZyvTest
{
namespace
{

using namespace ZyvStream;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using testing::Pair;

// A block of 20 bytes in a buffer of 24.
const std::vector<uint32_t> kBuffer = {20, 1, 2, 3, 4, 0xEEEEEEEE};

class ScopeCapture : public ShimTest
{
protected:
    ScopeCapture()
    {
        AddFakeScope(driver, kBuffer);
        driver.On<Entry::kDrvScopeConfigure>(
            [this](uint32_t mode, uint32_t count, const uint32_t* ids, const uint32_t* values) {
                configuredMode = mode;
                configuredMetrics.clear();
                for (uint32_t i = 0; i < count; ++i)
                    configuredMetrics.emplace_back(ids[i], values[i]);
                return 0;
            });
    }

    // A driver that is given a buffer at every delimiter, rather than asking for them.
    void StartWithoutSync()
    {
        driver.Remove(Entry::kDrvScopeSync);
        StartApplication();
        ConnectHost();
    }

    void Metric(uint32_t id, bool add = true)
    {
        host->Command(kTokenScopeMetric, 1, BytesOf(ScopeMetricCommand{.add = add, .metricId = id, .value = id + 1}));
    }

    void StartTrace()
    {
        Metric(0);
        host->Set(kTokenScopeStart, kScopeModeDrawcalls);
        driver.Swap();
    }

    void StopTrace()
    {
        host->Command(kTokenScopeStop);
        driver.Swap();
        EXPECT_EQ(host->Take(kTokenScopeStopped).header.argument, 0xDEADBEEF);
    }

    size_t BuffersSentInFrames(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
            driver.Swap();
        return host->TakeAll(kTokenScopeBuffer).size();
    }

    uint32_t configuredMode = 0;
    std::vector<std::pair<uint32_t, uint32_t>> configuredMetrics;
};

TEST_F(ScopeCapture, ATraceRunsFromItsStartToItsConfirmation)
{
    StartWithoutSync();
    for (const uint32_t id : {27, 5, 27, 9})
        Metric(id);
    Metric(5, false);
    StartTrace();
    EXPECT_EQ(configuredMode, 7U);
    EXPECT_THAT(configuredMetrics, ElementsAre(Pair(27, 28), Pair(9, 10), Pair(0, 1)));
    EXPECT_EQ(driver.Calls({Entry::kDrvScopeAllocBuffers}).at(0).arguments[0], 7U);
    EXPECT_NE(driver.Installed(Entry::kDrvScopeDataReady), nullptr);

    driver.Call<Entry::glFlush>();
    driver.Swap();
    EXPECT_THAT(driver.Calls({Entry::kDrvScopeMarkDelimiter}).back().arguments, ElementsAre(3, 0x80000001));
    EXPECT_EQ(driver.Count(Entry::kDrvScopeMarkDelimiter), 2U);
    EXPECT_EQ(driver.Count(Entry::kDrvScopeDelimiter), 1U);

    const std::vector<Token> buffers = host->TakeAll(kTokenScopeBuffer);
    ASSERT_EQ(buffers.size(), 2U);
    const uint32_t thread = gettid();
    const uint32_t payload[] = {32, 20, 1, 2, 3, thread, IdOf(context), 0x7A, 20, 1, 2, 3, 4};
    EXPECT_THAT(buffers[0].payload, ElementsAreArray(BytesOf(payload)));
    EXPECT_EQ(buffers[0].header.argument, 0U);
    EXPECT_EQ(buffers[1].header.argument, 1U);

    // A running trace keeps its metrics.
    Metric(9, false);
    Metric(40);
    StopTrace();
    EXPECT_EQ(driver.Count(Entry::kDrvScopeReleaseBuffer), 7U);
    EXPECT_EQ(driver.Installed(Entry::kDrvScopeDataReady), nullptr);
    host->TakeAll(kTokenScopeBuffer);
    EXPECT_EQ(BuffersSentInFrames(2), 0U);

    StartTrace();
    driver.Swap();
    EXPECT_EQ(configuredMetrics.size(), 3U);
    EXPECT_EQ(host->Take(kTokenScopeBuffer).header.argument, 0U);
    StopTrace();
}

TEST_F(ScopeCapture, ADriverWithSyncAsksForItsBuffers)
{
    StartApplication();
    ConnectHost();
    StartTrace();
    EXPECT_EQ(BuffersSentInFrames(3), 1U);

    driver.On<Entry::kDrvScopeSync>([&] {
        const auto ask = reinterpret_cast<int32_t (*)()>(driver.Installed(Entry::kDrvScopeDataReady));
        return ask != nullptr ? ask() : 0;
    });
    EXPECT_EQ(BuffersSentInFrames(3), 3U);
    StopTrace();
}

TEST_F(ScopeCapture, AContextReportsItsActivityWhenItsSessionStarts)
{
    StartWithoutSync();
    host->TakeAll(kTokenContextActivity);
    StartTrace();
    const std::vector<Token> reports = host->TakeAll(kTokenContextActivity);
    ASSERT_THAT(reports, testing::Not(IsEmpty())) << "the handshakes that confirmed the commands had just reported";
    EXPECT_EQ(reports.back().header.argument, IdOf(context));
    StopTrace();
}

// As every count of the context's frames does, the trace takes the delimiter that the context last reported.
TEST_F(ScopeCapture, AFrameBoundaryIsMarkedWhereTheContextsReportedDelimiterEndsItsFrames)
{
    StartWithoutSync();
    host->Set(kTokenSetAutoDelimiter, 1);
    StartTrace();
    const auto flush = [&] {
        driver.ClearCalls();
        driver.Call<Entry::glFlush>();
        const std::vector<DriverCall> marks = driver.Calls({Entry::kDrvScopeMarkDelimiter});
        EXPECT_EQ(driver.Count(Entry::kDrvScopeDelimiter), marks.size());
        return marks;
    };

    // The report at the session's start saw no flush. The next, which the handshake makes due, sees them recur.
    EXPECT_THAT(flush(), IsEmpty());
    EXPECT_THAT(flush(), IsEmpty());
    host->Sync();
    const std::vector<DriverCall> marks = flush();
    ASSERT_EQ(marks.size(), 1U);
    EXPECT_EQ(marks[0].arguments[1], kFrameKindFlush | ZyvDriver::kScopeFrameMarker);
    StopTrace();
}

TEST_F(ScopeCapture, AContextCreatedDuringATraceJoinsIt)
{
    StartWithoutSync();
    StartTrace();
    EGLContext late = driver.CreateContext();
    driver.MakeCurrent(late);
    host->TakeAll(kTokenScopeBuffer);
    driver.Swap();
    EXPECT_EQ(host->Take(kTokenScopeBuffer).As<GPUScopeAPIBufferHeader>().context, ToWord(late));
    StopTrace();
}

// A host that starts its trace where another left one running would take the old one's buffers for its own.
TEST_F(ScopeCapture, AStartDuringATraceBeginsItAfreshInItsOwnModeAndSendsNothingMoreOfTheOld)
{
    StartWithoutSync();
    StartTrace();
    EXPECT_EQ(BuffersSentInFrames(2), 2U);

    host->Set(kTokenScopeStart, kScopeModeRenderingStages);
    driver.Swap();
    EXPECT_EQ(configuredMode, kScopeModeRenderingStages);
    host->Sync();
    EXPECT_THAT(host->TakeAll(kTokenScopeBuffer), IsEmpty());
    driver.Swap();
    EXPECT_EQ(host->Take(kTokenScopeBuffer).header.argument, 0U);
    StopTrace();
}

// Also when the application draws no frame until the next host has come, and has waited, started a trace of its own
// or asked for a stop, which it hears confirmed.
TEST_F(ScopeCapture, AHostThatGoesTakesItsTraceWithItAndTheNextHostGetsNothingOfIt)
{
    enum class Next
    {
        Waits,
        Starts,
        Stops,
    };
    StartWithoutSync();
    for (const auto& [next, what] :
         {std::pair(Next::Waits, "the next host waits"), std::pair(Next::Starts, "the next host starts a trace"),
          std::pair(Next::Stops, "the next host stops a trace")})
    {
        SCOPED_TRACE(what);
        StartTrace();
        host->TakeAll(kTokenScopeBuffer);
        host->Vanish();
        ConnectHost();
        if (next == Next::Starts)
            host->Set(kTokenScopeStart, kScopeModeRenderingStages);
        if (next == Next::Stops)
            host->Command(kTokenScopeStop);
        driver.ClearCalls();
        driver.Swap();
        host->Sync();
        EXPECT_THAT(host->TakeAll(kTokenScopeBuffer), IsEmpty());
        EXPECT_EQ(host->TakeAll(kTokenScopeStopped).size(), next == Next::Stops ? 1U : 0U);
        EXPECT_EQ(driver.Count(Entry::kDrvScopeReleaseBuffer), 7U) << "the session goes on";

        EXPECT_EQ(BuffersSentInFrames(2), next == Next::Starts ? 2U : 0U);
        if (next == Next::Starts)
            StopTrace();
        EXPECT_FALSE(host->Has(kTokenScopeStopped));
    }
}

// As the scopetest switch's, which a connection that goes without a word, as a port scanner's, must not end.
TEST_F(ScopeCapture, ATraceThatNoHostAskedForOutlastsAHostThatGoes)
{
    const ScopedVariable test("DEBUG_EGL_PROFILER_SCOPETEST", "1");
    StartWithoutSync();
    driver.Swap();
    host->Vanish();
    driver.ClearCalls();
    driver.Swap();
    driver.Swap();
    EXPECT_EQ(driver.Count(Entry::kDrvScopeReadBuffer), 2U);
    EXPECT_EQ(driver.Count(Entry::kDrvScopeReleaseBuffer), 0U);
}

TEST_F(ScopeCapture, WhicheverServiceFailsNothingIsSentAndTheStopIsConfirmed)
{
    StartWithoutSync();
    for (const Entry service :
         {Entry::kDrvScopeBufferStatus, Entry::kDrvScopeBufferSize, Entry::kDrvScopeReadBuffer,
          Entry::kDrvScopeQueueBuffer, Entry::kDrvScopeAllocBuffers, Entry::kDrvScopeConfigure, Entry::kDrvScopeReset})
    {
        SCOPED_TRACE(NameOf(service));
        driver.ClearCalls();
        driver.Returns(service, 1);
        StartTrace();
        EXPECT_EQ(BuffersSentInFrames(3), 0U);
        StopTrace();
        EXPECT_EQ(driver.Count(Entry::eglSwapBuffers), 5U);

        const bool allocated =
            service != Entry::kDrvScopeAllocBuffers && driver.Count(Entry::kDrvScopeAllocBuffers) != 0;
        EXPECT_EQ(driver.Count(Entry::kDrvScopeReleaseBuffer), allocated ? 7U : 0U);
        driver.Returns(service, 0);
        AddFakeScope(driver, kBuffer);
    }
}

TEST_F(ScopeCapture, ABufferThatHoldsNoWholeBlockIsNeitherSentNorDumped)
{
    const ScopedVariable property("DEBUG_EGL_PROFILER_DUMPSCOPEDATA", "1");
    device.MakeDirectory("/data/vendor/gpu");
    StartWithoutSync();
    StartTrace();
    for (const std::vector<uint32_t>& broken : {std::vector<uint32_t>{12, 0, 0}, {15, 0, 0, 0}, {17, 0, 0, 0}})
    {
        AddFakeScope(driver, broken);
        EXPECT_EQ(BuffersSentInFrames(1), 0U);
    }
    EXPECT_THAT(device.Files(), IsEmpty());

    AddFakeScope(driver, kBuffer);
    EXPECT_EQ(BuffersSentInFrames(2), 2U);
    const std::string name = "gpu_scope_data_" + std::to_string(getpid()) + "_0x7A00001000.bin";
    const uint32_t dump[] = {20, 1, 2, 3, 4, 20, 1, 2, 3, 4};
    EXPECT_THAT(ReadFile(device.Path() / "data/vendor/gpu" / name), ElementsAreArray(BytesOf(dump)));
    StopTrace();
    driver.Stop();
}

// A trace lasts as long as its process, so each mode has a test of its own.
class ScopeTestMode : public ScopeCapture, public testing::WithParamInterface<std::pair<const char*, uint32_t>>
{
};

TEST_P(ScopeTestMode, StartsATraceWithoutAHost)
{
    const ScopedVariable test("DEBUG_EGL_PROFILER_SCOPETEST", "1");
    const ScopedVariable metrics("DEBUG_EGL_PROFILER_SCOPEMETRICS", "5:1,0x10;010,7");
    const ScopedVariable mode("DEBUG_EGL_PROFILER_SCOPEMODE", GetParam().first);
    StartApplication();
    driver.Stop();
    EXPECT_EQ(configuredMode, GetParam().second);
    EXPECT_THAT(configuredMetrics, ElementsAre(Pair(0, 0), Pair(27, 0), Pair(5, 1), Pair(16, 8), Pair(7, 0)));
}

const ScopeTestMode::ParamType kModes[] = {{"", 6}, {"Batches", 7}, {"IB1", 2}, {"None", 0}, {"3", 3}, {"x", 0}};
INSTANTIATE_TEST_SUITE_P(Modes, ScopeTestMode, testing::ValuesIn(kModes));

}  // namespace
}  // namespace ZyvTest
