// When the screenshot is taken, and the surfaces that no real driver here can make.
#include "shim/runtime/capture/SizedFormat.h"
#include "tests/shim/capture/FakeCaptureTest.h"

namespace ZyvTest
{
namespace
{

using namespace ZyvStream;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

class ScreenshotTest : public FakeCaptureTest
{
protected:
    void SetUp() override
    {
        Connect();
        RequestScreenshots(*host);
    }
};

TEST_F(ScreenshotTest, IsA32BitBitmap)
{
    driver.On<Entry::glReadPixels>([](GLint, GLint, GLsizei width, GLsizei height, GLenum, GLenum, void* pixels) {
        std::fill_n(static_cast<uint32_t*>(pixels), width * height, 0x04030201);
    });
    StartSnapshot();
    driver.Swap();

    const Token token = host->Take(kTokenScreenshotFile);
    EXPECT_EQ(token.header.argument, static_cast<uint32_t>(getpid()));
    std::vector<uint8_t> expected = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  40,
                                     0,   0,   0,  2, 0, 0, 0, 2, 0, 0, 0,  1, 0, 32, 0};
    expected.resize(54);
    for (int pixel = 0; pixel < 4; ++pixel)
        expected.insert(expected.end(), {3, 2, 1, 4});
    EXPECT_EQ(ReadFile(token.As<ScreenshotFile>().path), expected);
}

TEST_F(ScreenshotTest, ComesBeforeACallThatGivesThePictureAwayAndAfterOneThatCompletesIt)
{
    const struct
    {
        FrameKind kind;
        Entry entry;
        bool before;
        std::function<void()> call;
    } cases[] = {
        {kFrameKindSwapBuffers, Entry::eglSwapBuffers, true, [&] { driver.Swap(); }},
        {kFrameKindMakeCurrent, Entry::eglMakeCurrent, true, [&] { driver.MakeCurrent(context); }},
        {kFrameKindFinish, Entry::glFinish, true, [&] { driver.Call<Entry::glFinish>(); }},
        {kFrameKindClear, Entry::glClear, true, [&] { driver.Call<Entry::glClear>(GL_COLOR_BUFFER_BIT); }},
        {kFrameKindClientWaitSync, Entry::glClientWaitSync, false,
         [&] { driver.Call<Entry::glClientWaitSync>(nullptr, 0, 0); }},
        {kFrameKindEventMarker, Entry::glInsertEventMarkerEXT, false,
         [&] { driver.Call<Entry::glInsertEventMarkerEXT>(0, "kvrframe"); }},
    };
    host->Set(kTokenSetFrameCount, 2);
    for (const auto& row : cases)
    {
        host->Set(kTokenSetFrameDelimiters, row.kind);
        RequestSnapshot(*host, IdOf(context), kKeep);
        row.call();
        driver.ClearCalls();
        row.call();
        row.call();

        const std::string name = NameOf(row.entry);
        EXPECT_THAT(driver.CallNames({row.entry, Entry::glReadPixels, Entry::kDrvStopCapture}),
                    ElementsAre(name, row.before ? "glReadPixels" : name, row.before ? name : "glReadPixels",
                                "kDrvStopCapture"));
    }
}

TEST_F(ScreenshotTest, FollowsTheLastDrawWhereDrawsEndFrames)
{
    host->Set(kTokenSetFrameDelimiters, kFrameKindDraw);
    StartSnapshot();
    ASSERT_TRUE(WaitFor([&] {
        driver.ClearCalls();
        driver.Draw();
        return !IsCapturing();
    }));
    EXPECT_THAT(driver.CallNames({Entry::glDrawArrays, Entry::glReadPixels, Entry::kDrvStopCapture}),
                ElementsAre("glDrawArrays", "glReadPixels", "kDrvStopCapture"));
    EXPECT_THAT(host->TakeAll(kTokenScreenshotFile), SizeIs(1));
}

TEST_F(ScreenshotTest, IsSaidToBeMissingOfASurfaceWhoseSizeNoFileCanHold)
{
    for (const EGLint size : {-1, 0, 32768, 65536, INT32_MAX})
    {
        SetWindowSize(size);
        StartSnapshot();
        driver.Swap();
    }
    EXPECT_EQ(driver.Count(Entry::glReadPixels), 0U);
    EXPECT_THAT(AnnouncedScreenshots(*host), ElementsAre("", "", "", "", ""));
}

TEST_F(ScreenshotTest, ShowsTheFirstViewOfAMultiviewFramebuffer)
{
    constexpr GLint kTexture = 7;
    std::map<GLenum, GLint> answers = {{GL_FRAMEBUFFER_BINDING, 1},
                                       {GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, GL_TEXTURE},
                                       {GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, kTexture},
                                       {GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL, 1},
                                       {GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_NUM_VIEWS_OVR, 2},
                                       {GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_BASE_VIEW_INDEX_OVR, 3},
                                       {GL_TEXTURE_BINDING_2D_ARRAY, kTexture},
                                       {GL_TEXTURE_WIDTH, 2},
                                       {GL_TEXTURE_HEIGHT, 2}};
    const auto answer = [&](GLenum, GLenum, GLenum name, GLint* value) { *value = answers[name]; };
    driver.On<Entry::glGetFramebufferAttachmentParameteriv>(answer);
    driver.On<Entry::glGetTexLevelParameteriv>(answer);
    driver.On<Entry::glGetIntegerv>([&](GLenum name, GLint* value) { *value = answers[name]; });
    driver.On<Entry::glGenFramebuffers>([next = 50U](GLsizei, GLuint* name) mutable { *name = next++; });
    driver.Returns(Entry::glIsTexture, GL_TRUE);
    StartSnapshot();
    driver.Swap();

    EXPECT_THAT(driver.Calls({Entry::glFramebufferTextureLayer}).at(0).arguments,
                ElementsAre(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, kTexture, 1, 3));
    Word readFramebuffer = 0;
    for (const DriverCall& call : driver.Calls({Entry::glBindFramebuffer, Entry::glBlitFramebuffer}))
    {
        if (call.entry == Entry::glBlitFramebuffer)
            break;
        if (call.arguments[0] != GL_DRAW_FRAMEBUFFER)
            readFramebuffer = call.arguments[1];
    }
    EXPECT_EQ(readFramebuffer, 50U);
}

TEST(SizedFormatFromBits, NamesTheFormatOrFallsBackToTheUnsizedOne)
{
    const std::tuple<ZyvShim::ChannelBits, GLenum, GLenum> cases[] = {
        {{8, 8, 8, 8}, GL_UNSIGNED_INT, GL_RGBA8UI},
        {{8, 8, 8, 8}, GL_UNSIGNED_NORMALIZED, GL_RGBA8},
        {{8, 8, 8, 0}, GL_INT, GL_RGB8I},
        {{8, 8, 0, 0}, GL_SIGNED_NORMALIZED, GL_RG8_SNORM},
        {{8, 0, 0, 8}, GL_UNSIGNED_NORMALIZED, GL_R8},
        {{5, 6, 5, 0}, GL_FLOAT, GL_RGB565},
        {{10, 10, 10, 2}, GL_INT, GL_RGB10_A2},
        {{16, 16, 0, 0}, GL_FLOAT, GL_RG16F},
        {{16, 16, 16, 16}, GL_SIGNED_NORMALIZED, GL_RGBA},
        {{3, 3, 2, 0}, 0, GL_RGB},
        {{0, 0, 0, 8}, 0, 0},
    };
    for (const auto& [bits, type, format] : cases)
        EXPECT_EQ(ZyvShim::SizedFormatFromBits(bits, type), format) << testing::PrintToString(bits);
}

}  // namespace
}  // namespace ZyvTest
