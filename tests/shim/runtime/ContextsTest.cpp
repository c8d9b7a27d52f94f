#include "shim/runtime/ContextList.h"
#include "shim/runtime/state/ShimLock.h"
#include "tests/shim/support/ShimTest.h"

#include <future>

namespace ZyvTest
{
namespace
{

using namespace ZyvStream;
using testing::ElementsAre;
using testing::IsEmpty;
using ZyvDriver::kPrimaryVariant;
using ZyvDriver::kSecondaryVariant;

class Contexts : public ShimTest
{
protected:
    static std::vector<EGLContext> Records()
    {
        const ZyvShim::ShimLock lock;
        std::vector<EGLContext> handles;
        for (const ZyvShim::ContextReference& record : ZyvShim::GetProfilerShimState().contexts)
            handles.push_back(FromWord<EGLContext>(record->handle));
        return handles;
    }

    static std::weak_ptr<ZyvShim::ProfilerContextState> RecordOf(EGLContext handle)
    {
        const ZyvShim::ShimLock lock;
        return FindContextState(ZyvShim::GetProfilerShimState(), ToWord(handle));
    }

    static void OnAnotherThread(const std::function<void()>& work) { std::thread(work).join(); }

    // One call of each kind that looks the context up.
    void MakeCalls()
    {
        driver.Call<Entry::glClear>(GL_COLOR_BUFFER_BIT);
        driver.Call<Entry::glCullFace>(GL_FRONT);
        driver.Call<Entry::glEnable>(GL_BLEND);
        driver.Call<Entry::glUniform1i>(0, 0);
        driver.Draw();
        driver.Swap();
    }
};

TEST_F(Contexts, AContextInUseKeepsItsRecordUntilItsThreadLetsGo)
{
    StartApplication();  // the thread's very first eglMakeCurrent
    ConnectHost();
    OnAnotherThread([&] { driver.DestroyContext(context); });
    EXPECT_THAT(Records(), ElementsAre(context));

    const Token gone = host->Take(kTokenContextActivity);
    const ContextActivity expected = {.handle = ToWord(context)};
    EXPECT_EQ(gone.header.argument, IdOf(context));
    EXPECT_THAT(gone.payload, testing::ElementsAreArray(BytesOf(expected)));

    MakeCalls();
    driver.MakeCurrent(EGL_NO_CONTEXT);
    EXPECT_THAT(Records(), IsEmpty());
}

TEST_F(Contexts, AFailedMakeCurrentChangesNothing)
{
    StartApplication();
    EGLContext other = driver.CreateContext(context);
    driver.Returns(Entry::eglMakeCurrent, EGL_FALSE);
    EXPECT_FALSE(driver.MakeCurrent(other));
    EXPECT_FALSE(driver.MakeCurrent(FromWord<EGLContext>(0xBAD)));

    driver.DestroyContext(other);
    driver.DestroyContext(context);
    EXPECT_THAT(Records(), ElementsAre(context));
}

TEST_F(Contexts, ARecordThatAnotherThreadRemovesIsNotUsedAgain)
{
    // With one context the threads share a record, with two each has its own.
    StartApplication();
    for (int round = 0; round < 2; ++round)
    {
        MakeCalls();
        const auto record = RecordOf(context).lock();

        // No wrapper tells the shim of this, so the thread's cache still names the record.
        driver.Call<Entry::eglReleaseThread>();
        OnAnotherThread([&] {
            driver.MakeCurrent(context);
            driver.MakeCurrent(EGL_NO_CONTEXT);
            driver.DestroyContext(context);
        });
        EXPECT_THAT(Records(), IsEmpty());

        const uint64_t draws = record->activity.drawCount;
        driver.Draw();
        EXPECT_EQ(record->activity.drawCount, draws);

        context = driver.CreateContext();
        driver.MakeCurrent(context);
    }
}

TEST_F(Contexts, AThreadThatEndsLetsGoOfEverything)
{
    StartApplication();
    EGLContext other = driver.CreateContext();
    const auto record = RecordOf(other);
    OnAnotherThread([&] {
        driver.MakeCurrent(other);
        MakeCalls();
        driver.DestroyContext(other);
        EXPECT_FALSE(record.expired());
    });
    EXPECT_TRUE(record.expired());
}

TEST_F(Contexts, ANewContextWithAnOldHandleInheritsNothing)
{
    StartApplication();
    ConnectHost();
    for (const bool destroyedUnseen : {false, true})
    {
        Override(kTokenSkipArrayDraws);
        driver.MakeCurrent(EGL_NO_CONTEXT);
        if (!destroyedUnseen)
            driver.DestroyContext(context);

        driver.SetNextContext(context);
        ASSERT_EQ(driver.CreateContext(), context);
        driver.MakeCurrent(context);
        MakeCalls();
        EXPECT_EQ(driver.Count(Entry::glDrawArrays), 1U);
        EXPECT_EQ(driver.Count(Entry::glGenPerfMonitorsAMD), 1U);
    }
}

TEST_F(Contexts, AThreadWithoutAContextEndsNoFrameOfTheOnlyOne)
{
    StartApplication();
    ConnectHost(kFrameKindBindAPI);
    host->Switch(kTokenSkipArrayDraws, IdOf(context));
    driver.Draw();
    OnAnotherThread([&] { driver.Call<Entry::eglBindAPI>(EGL_OPENGL_ES_API); });
    driver.Draw();
    EXPECT_EQ(driver.Count(Entry::glDrawArrays), 2U);

    driver.Call<Entry::eglBindAPI>(EGL_OPENGL_ES_API);
    driver.Draw();
    EXPECT_EQ(driver.Count(Entry::glDrawArrays), 2U);
}

TEST_F(Contexts, EachThreadForwardsThroughTheVariantOfItsContext)
{
    StartApplication();
    EGLContext secondary = driver.CreateContext(EGL_NO_CONTEXT, kSecondaryVariant);
    OnAnotherThread([&] {
        driver.MakeCurrent(secondary);
        driver.Call<Entry::glActiveTexture>(GL_TEXTURE0);

        // Destroying any context empties the thread's cache; a fence fills it again.
        driver.DestroyContext(driver.CreateContext());
        driver.Call<Entry::glFenceSync>(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        driver.Call<Entry::glActiveTexture>(GL_TEXTURE0);
    });
    driver.Call<Entry::glActiveTexture>(GL_TEXTURE0);

    const auto variant = [](uint32_t expected) { return testing::Field(&DriverCall::variant, expected); };
    EXPECT_THAT(driver.Calls({Entry::glActiveTexture}),
                ElementsAre(variant(kSecondaryVariant), variant(kSecondaryVariant), variant(kPrimaryVariant)));
}

TEST_F(Contexts, AfterShutdownEveryThreadsCallsStillReachTheDriver)
{
    StartApplication();
    ConnectHost();
    EGLContext other = driver.CreateContext();
    std::promise<void> rendered;
    std::promise<void> shutDown;
    std::jthread worker([&] {
        driver.MakeCurrent(other);
        MakeCalls();
        rendered.set_value();
        shutDown.get_future().wait();
        MakeCalls();
    });
    rendered.get_future().wait();
    Override(kTokenSkipGlesCalls);

    driver.Stop();
    EXPECT_TRUE(host->WaitForClose());
    shutDown.set_value();
    worker.join();
    MakeCalls();
    EXPECT_EQ(driver.Count(Entry::glDrawArrays), 2U);
    EXPECT_EQ(driver.Count(Entry::glUniform1i), 2U);
}

// The sanitizers are the judges of this one.
TEST_F(Contexts, ThreadsChurnContextsWhileHostsComeCommandAndGo)
{
    constexpr int kThreads = 4;
    constexpr int kHosts = 3;
    AddFakeMonitors(driver);
    AddFakeScope(driver, {16, 0, 0, 0});
    driver.StopRecording();
    driver.Start(3);

    std::atomic<EGLContext> abandoned = EGL_NO_CONTEXT;
    const auto churn = [&](const std::stop_token& stop) {
        while (!stop.stop_requested())
        {
            const EGLContext mine[] = {driver.CreateContext(), driver.CreateContext(EGL_NO_CONTEXT, kSecondaryVariant)};
            for (int frame = 0; frame < 20; ++frame)
            {
                driver.MakeCurrent(mine[frame / 5 % 2]);
                MakeCalls();
            }
            driver.DestroyContext(mine[0]);

            // Another thread destroys the second, perhaps while it is still current here.
            driver.DestroyContext(abandoned.exchange(mine[1]));
            MakeCalls();
            driver.MakeCurrent(EGL_NO_CONTEXT);
            std::this_thread::yield();
        }
    };
    std::vector<std::jthread> threads(kThreads);
    for (std::jthread& thread : threads)
        thread = std::jthread(churn);

    for (int visit = 0; visit < kHosts; ++visit)
    {
        ConnectHost(kFrameKindSwapBuffers | (visit == 1 ? kFrameKindDraw : kFrameKindClear));
        host->Set(kTokenSetSamplePeriod, 0);
        host->Send(kTokenMetricsOn);
        host->Send(kTokenCounterRequest, 1,
                   BytesOf(CounterCommand{
                       .list = kPeriodicCounters, .enable = 1, .group = kCounterGroup, .counter = kU64Counter}));
        host->Send(kTokenScopeMetric, 1, BytesOf(ScopeMetricCommand{.add = 1}));
        host->Set(kTokenScopeStart, kScopeModeRenderingStages);
        for (const uint32_t token :
             {kTokenForceCullAll, kTokenForceTinyViewport, kTokenSkipColorClears, kTokenDriverOptionA})
        {
            for (const Token& reply : host->Sync())
            {
                if (reply.header.id == kTokenContextInfo)
                    host->Send(token, reply.header.argument, BytesOf(Setting{1, 1}));
            }
        }
        host->Take(kTokenScopeBuffer);
        host->Take(kTokenCounterValue);
        host->Send(kTokenScopeStop);
        host->Take(kTokenScopeStopped);
    }
    host.reset();
    threads.clear();

    driver.DestroyContext(abandoned);
    EXPECT_THAT(Records(), IsEmpty());
}

// So are they of this one: with a single context, every thread uses the same record.
TEST_F(Contexts, ThreadsWithoutTheOnlyContextCallAtTheSameTime)
{
    driver.StopRecording();
    StartApplication();
    const auto record = RecordOf(context).lock();
    std::jthread bystander([&](const std::stop_token& stop) {
        while (!stop.stop_requested())
        {
            MakeCalls();
            driver.MakeCurrent(EGL_NO_CONTEXT);
            std::this_thread::yield();
        }
    });
    ConnectHost();
    for (int frame = 0; frame < 200; ++frame)
        Override(kTokenForceCullOff, frame % 2 == 0);
    driver.MakeCurrent(EGL_NO_CONTEXT);
    driver.DestroyContext(context);
    EXPECT_TRUE(record->removed);
}

}  // namespace
}  // namespace ZyvTest
