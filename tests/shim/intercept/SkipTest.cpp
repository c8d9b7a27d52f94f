// The switches with which a host keeps calls from the driver.
#include "tests/shim/support/ShimTest.h"

namespace ZyvTest
{
namespace
{

using namespace ZyvStream;
using testing::ElementsAre;
using testing::IsEmpty;

// Tries calls through the shim and notes which of them the driver never sees. After Switch the
// current frame still runs unchanged, because a switch takes hold when a frame ends; after
// Override the tests count on the effect at once.
class Skipping : public ShimTest
{
protected:
    void SetUp() override
    {
        StartApplication();
        ConnectHost();
    }

    template <Entry E, typename... Args>
    void Try(std::string_view label, Args... args)
    {
        driver.ClearCalls();
        driver.Call<E>(args...);
        // The driver's own count decides and not the returned value, since a skipped call returns
        // a value too.
        if (driver.Count(E) == 0)
            m_skipped.append(m_skipped.empty() ? "" : " ").append(label);
    }

    // The swap has to stay last. It ends the frame, so a switch that arrived before this pass is
    // in force for the next one.
    std::string SkippedCalls()
    {
        Try<Entry::glDrawArrays>("arrays", GL_POINTS, 0, 1);
        Try<Entry::glDrawArraysIndirect>("indirect", GL_POINTS, nullptr);
        Try<Entry::glDrawElements>("elements", GL_POINTS, 1, GL_UNSIGNED_BYTE, nullptr);
        Try<Entry::glDrawElementsBaseVertex>("base", GL_POINTS, 1, GL_UNSIGNED_BYTE, nullptr, 0);
        Try<Entry::glDispatchCompute>("dispatch", 1, 1, 1);
        Try<Entry::glClear>("color+depth", GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        Try<Entry::glClear>("depth+stencil", GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        Try<Entry::glFinish>("finish");
        Try<Entry::glFlush>("flush");
        Try<Entry::glBindBuffer>("bind", GL_ARRAY_BUFFER, 1);
        Try<Entry::glScissor>("scissor", 0, 0, 1, 1);
        Try<Entry::glUniform1f>("uniform", 0, 1.0F);
        Try<Entry::eglWaitGL>("wait");
        Try<Entry::eglSwapInterval>("interval", kDisplay, 1);
        Try<Entry::eglSwapBuffers>("swap", kDisplay, kWindow);
        // Hands over the list and leaves it empty for the next pass.
        return std::exchange(m_skipped, {});
    }

private:
    std::string m_skipped;
};

TEST_F(Skipping, EachSwitchSkipsItsOwnCallsFromTheNextFrameOn)
{
    // A clear is skipped whole as soon as one of its buffers matches: 0x04020022 takes both
    // clears, though one also names color and the other stencil. The compute dispatch is skipped
    // by 0x0402001B, which takes all the GLES calls tried, but not by the two switches for draws.
    const std::pair<uint32_t, const char*> cases[] = {
        {0x0402001C, "arrays indirect"},
        {0x0402001D, "elements base"},
        {0x04020021, "color+depth"},
        {0x04020022, "color+depth depth+stencil"},
        {0x04020023, "depth+stencil"},
        {0x04020024, ""},
        {0x04020025, "finish"},
        {0x04020026, "flush"},
        {0x0402001B,
         "arrays indirect elements base dispatch color+depth depth+stencil finish flush bind scissor uniform"},
        {0x0202000D, "wait interval swap"},
        {0x0202000E, "swap"},
    };
    for (const auto& [token, skipped] : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << token);
        host->Switch(token, IdOf(context));
        EXPECT_EQ(SkippedCalls(), "");
        EXPECT_EQ(SkippedCalls(), skipped);
        // Turned off again so that the next case begins with nothing skipped, or its first pass
        // would not come out empty.
        Override(token, false);
    }
}

TEST_F(Skipping, ASkippedCallReturnsItsFixedValue)
{
    // The driver would answer 7 to these, so a 0 or a null pointer below can only come from the
    // shim.
    for (const Entry entry :
         {Entry::glGetAttribLocation, Entry::eglGetError, Entry::eglGetDisplay, Entry::unnamed0x102B})
        driver.Returns(entry, 7);
    // Sending is enough here, as the Override that follows brings both switches into force.
    host->Switch(kTokenSkipGlesCalls, IdOf(context));
    Override(kTokenSkipEglCalls);

    EXPECT_EQ(driver.Call<Entry::glGetAttribLocation>(1, "a"), 0);
    EXPECT_EQ(driver.Call<Entry::eglGetError>(), 0);
    EXPECT_EQ(driver.Call<Entry::eglGetDisplay>(EGL_DEFAULT_DISPLAY), nullptr);
    EXPECT_EQ(driver.Call<Entry::eglInitialize>(kDisplay, nullptr, nullptr), EGL_TRUE);
    EXPECT_EQ(driver.Call<Entry::unnamed0x102B>(0, 0, 0, 0), 0U);
    EXPECT_EQ(driver.Call<Entry::unnamed0x102F>(0, 0, 0), 1U);
    // A skipped creation yields no context, whereas initializing and making current report
    // success.
    EXPECT_EQ(driver.CreateContext(), EGL_NO_CONTEXT);
    EXPECT_TRUE(driver.MakeCurrent(EGL_NO_CONTEXT));
    driver.DestroyContext(context);
    EXPECT_THAT(driver.Calls({Entry::eglCreateContext, Entry::eglMakeCurrent, Entry::eglDestroyContext}), IsEmpty());

    // The context is still there and current, so its next frame can end the skipping.
    host->Vanish();
    driver.Swap();
    EXPECT_EQ(SkippedCalls(), "");
}

TEST_F(Skipping, ItEndsWithItsHostInAnApplicationThatNeverSwaps)
{
    const auto frame = [&] {
        driver.ClearCalls();
        driver.Draw();
        driver.Call<Entry::glFlush>();
        return driver.Count(Entry::glDrawArrays);
    };
    host->Set(kTokenSetFrameDelimiters, kFrameKindFlush);
    host->Switch(kTokenSkipArrayDraws, IdOf(context));
    // This frame's flush puts the switch into force.
    frame();
    host->Vanish();
    // The host is gone, but the frame began with the switch on. Its flush ends the frame and the
    // skipping with it, so the next draw gets through.
    EXPECT_EQ(frame(), 0U);
    EXPECT_EQ(frame(), 1U);

    // From then on the old delimiter means nothing.
    ConnectHost();
    host->Switch(kTokenSkipArrayDraws, IdOf(context));
    // The flush no longer ends a frame, so two rounds go by without the new switch taking hold.
    frame();
    EXPECT_EQ(frame(), 1U);
}

TEST_F(Skipping, AContextsSwitchesLeaveOtherContextsAlone)
{
    Override(kTokenSkipGlesCalls);
    // Switches are kept per context: the first one still skips its GLES calls while the new one is
    // current.
    driver.MakeCurrent(driver.CreateContext());
    EXPECT_EQ(SkippedCalls(), "");
}

TEST_F(Skipping, AFinishCanFollowEverySwapEvenASkippedOne)
{
    Override(kTokenFinishAfterSwap);
    driver.Swap();
    // The list holds this swap alone because Override leaves the driver's record of calls empty.
    EXPECT_THAT(driver.CallNames({Entry::eglSwapBuffers, Entry::glFinish}), ElementsAre("eglSwapBuffers", "glFinish"));

    Override(kTokenSkipSwaps);
    driver.Swap();
    EXPECT_THAT(driver.CallNames({Entry::eglSwapBuffers, Entry::glFinish}), ElementsAre("glFinish"));
}

TEST_F(Skipping, TheMonitorsGlobalModeIsNotTheApplicationsToSwitch)
{
    // The shim keeps glEnable and glDisable with this value, the global mode of the performance
    // monitors, from the driver. The indexed glEnablei is not held back.
    driver.Call<Entry::glEnable>(0x8FA0);
    driver.Call<Entry::glDisable>(0x8FA0);
    driver.Call<Entry::glEnablei>(0x8FA0, 0);
    EXPECT_THAT(driver.CallNames({Entry::glEnable, Entry::glDisable, Entry::glEnablei}), ElementsAre("glEnablei"));
}

}  // namespace
}  // namespace ZyvTest
