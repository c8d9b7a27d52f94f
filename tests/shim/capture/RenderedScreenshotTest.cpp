/*
 * Paints a known picture into many kinds of colour attachment, has the shim take a snapshot with
 * screenshots on, and checks that the bitmap it announces holds the same pixels. In the tests of
 * every surface, a table entry binds the target, the picture is painted, the GL state is made
 * awkward and then recorded, and only then does the snapshot run, so that a second reading shows
 * whatever the shim left changed. Two further tests cover an unread GL error and targets of which
 * no picture can be made.
 */
#include "tests/shim/capture/RenderedCaptureTest.h"

#include <EGL/eglext.h>

namespace ZyvTest
{
namespace
{

using namespace ZyvStream;
using testing::IsEmpty;

// A bitmap's 14-byte file header and its 40-byte information header, which makes 54.
constexpr size_t kBitmapHeaderSize = 54;
// The width comes 4 bytes into the information header, 14 + 4, with the height right behind it, so
// one read of a Size takes both.
constexpr size_t kBitmapWidthOffset = 18;

GLuint BindNewTexture(GLenum target)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(target, texture);
    return texture;
}

// The default target binds for drawing and for reading at once; GL_READ_FRAMEBUFFER leaves the one
// drawn to in place.
void BindNewFramebuffer(GLenum target = GL_FRAMEBUFFER)
{
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(target, framebuffer);
}

GLuint BindNewRenderbuffer()
{
    GLuint renderbuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    return renderbuffer;
}

// With 0 samples the storage is an ordinary single-sampled one, so one helper serves both kinds.
void DrawIntoRenderbuffer(Size size, GLenum format, GLsizei samples)
{
    const GLuint renderbuffer = BindNewRenderbuffer();
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, size.width, size.height);
    BindNewFramebuffer();
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
}

void DrawIntoTexture(GLenum target, GLuint texture, GLint level = 0)
{
    BindNewFramebuffer();
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, texture, level);
}

// Draws into index 2, the last of three layers, so that a copy which took layer 0 would not show
// the picture.
void DrawIntoLayer(Size size, GLenum target)
{
    const GLuint texture = BindNewTexture(target);
    glTexStorage3D(target, 1, GL_RGBA8, size.width, size.height, 3);
    BindNewFramebuffer();
    glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, texture, 0, 2);
}

// A target to draw into. `bind` is a plain function pointer, so its lambdas capture nothing and
// get the size as an argument.
struct Surface
{
    const char* name;
    Size size;
    void (*bind)(Size);
};

// The pbuffer's entry ignores its argument and so has to repeat kSize, the size its context is
// made with. A cube face has to be square; the other sizes are not, which shows up a swapped width
// and height.
const Surface kSurfaces[] = {
    {"pbuffer", {5, 3}, [](Size) { glBindFramebuffer(GL_FRAMEBUFFER, 0); }},
    {"texture", {7, 2}, [](Size size) { BindTextureFramebuffer(size); }},
    {"second level of an unsized texture",
     {3, 4},
     [](Size size) {
         const GLuint texture = BindNewTexture(GL_TEXTURE_2D);
         // Level 0 is twice the size, 6 by 8 for an entry of 3 by 4, so that level 1 has the
         // entry's size. Generating the mipmap gives level 1 the storage it needs before it is
         // attached.
         glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2 * size.width, 2 * size.height, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
         glGenerateMipmap(GL_TEXTURE_2D);
         DrawIntoTexture(GL_TEXTURE_2D, texture, 1);
     }},
    {"cube face",
     {3, 3},
     [](Size size) {
         const GLuint texture = BindNewTexture(GL_TEXTURE_CUBE_MAP);
         glTexStorage2D(GL_TEXTURE_CUBE_MAP, 1, GL_RGBA8, size.width, size.height);
         DrawIntoTexture(GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, texture);
     }},
    {"array layer", {2, 5}, [](Size size) { DrawIntoLayer(size, GL_TEXTURE_2D_ARRAY); }},
    {"slice of a volume", {4, 2}, [](Size size) { DrawIntoLayer(size, GL_TEXTURE_3D); }},
    {"multisampled texture",
     {6, 3},
     [](Size size) {
         const GLuint texture = BindNewTexture(GL_TEXTURE_2D_MULTISAMPLE);
         glTexStorage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, 4, GL_RGBA8, size.width, size.height, GL_TRUE);
         DrawIntoTexture(GL_TEXTURE_2D_MULTISAMPLE, texture);
     }},
    {"renderbuffer", {3, 6}, [](Size size) { DrawIntoRenderbuffer(size, GL_RGBA8, 0); }},
    {"half-float renderbuffer", {3, 2}, [](Size size) { DrawIntoRenderbuffer(size, GL_RGBA16F, 0); }},
    {"multisampled 16-bit renderbuffer", {5, 4}, [](Size size) { DrawIntoRenderbuffer(size, GL_RGB565, 4); }},
};

// Red, but for a blue pixel at the right end of the bottom row. Returns the pixels as a bitmap has them.
std::vector<uint8_t> Paint(Size size)
{
    ClearTo(kRed);
    glEnable(GL_SCISSOR_TEST);
    // GL counts rows from the bottom, so y = 0 is the bottom row. The box outlasts the test being
    // disabled, and SetAwkwardState enables it again with this one pixel inside.
    glScissor(size.width - 1, 0, 1, 1);
    ClearTo(kBlue);
    glDisable(GL_SCISSOR_TEST);

    std::vector<uint8_t> bytes;
    for (int i = 0; i < size.width * size.height; ++i)
    {
        // Rows run from the bottom up here too: at 5 by 3, pixel 4 of 0 to 14 is the blue one.
        const auto [red, green, blue, alpha] = i == size.width - 1 ? kBlue : kRed;
        bytes.insert(bytes.end(), {blue, green, red, alpha});
    }
    return bytes;
}

// Every setting that would spoil a careless screenshot, or that one might change.
void SetAwkwardState()
{
    // Acts on the framebuffer bound for reading, still the one drawn to, so it has to come before
    // the next line binds another.
    glReadBuffer(GL_NONE);
    BindNewFramebuffer(GL_READ_FRAMEBUFFER);
    BindNewRenderbuffer();
    glActiveTexture(GL_TEXTURE3);
    for (const GLenum target :
         {GL_TEXTURE_2D, GL_TEXTURE_2D_MULTISAMPLE, GL_TEXTURE_3D, GL_TEXTURE_2D_ARRAY, GL_TEXTURE_CUBE_MAP})
        BindNewTexture(target);
    // With a pack buffer bound, glReadPixels takes its pointer as an offset into that buffer, and
    // this one has no storage.
    for (const GLenum target : {GL_PIXEL_PACK_BUFFER, GL_PIXEL_UNPACK_BUFFER})
    {
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        glBindBuffer(target, buffer);
    }
    for (const GLenum name : {GL_PACK_ALIGNMENT, GL_PACK_ROW_LENGTH, GL_PACK_SKIP_PIXELS, GL_PACK_SKIP_ROWS})
        glPixelStorei(name, 8);
    for (const GLenum capability : {GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_DEBUG_OUTPUT, GL_DEBUG_OUTPUT_SYNCHRONOUS})
        glEnable(capability);
}

std::map<std::string, GLint> ReadState()
{
    std::map<std::string, GLint> state;
#define ZYV_READ(name) glGetIntegerv(name, &state[#name])
    ZYV_READ(GL_DRAW_FRAMEBUFFER_BINDING);
    ZYV_READ(GL_READ_FRAMEBUFFER_BINDING);
    ZYV_READ(GL_RENDERBUFFER_BINDING);
    ZYV_READ(GL_ACTIVE_TEXTURE);
    ZYV_READ(GL_TEXTURE_BINDING_2D);
    ZYV_READ(GL_TEXTURE_BINDING_2D_MULTISAMPLE);
    ZYV_READ(GL_TEXTURE_BINDING_3D);
    ZYV_READ(GL_TEXTURE_BINDING_2D_ARRAY);
    ZYV_READ(GL_TEXTURE_BINDING_CUBE_MAP);
    ZYV_READ(GL_PIXEL_PACK_BUFFER_BINDING);
    ZYV_READ(GL_PIXEL_UNPACK_BUFFER_BINDING);
    ZYV_READ(GL_PACK_ALIGNMENT);
    ZYV_READ(GL_PACK_ROW_LENGTH);
    ZYV_READ(GL_PACK_SKIP_PIXELS);
    ZYV_READ(GL_PACK_SKIP_ROWS);
    ZYV_READ(GL_SCISSOR_TEST);
    ZYV_READ(GL_STENCIL_TEST);
    ZYV_READ(GL_DEBUG_OUTPUT);

    // That of the framebuffer which is drawn to.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, state["GL_DRAW_FRAMEBUFFER_BINDING"]);
    ZYV_READ(GL_READ_BUFFER);
    // Puts back the read binding recorded above, so that reading the state does not itself change
    // it.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, state["GL_READ_FRAMEBUFFER_BINDING"]);
#undef ZYV_READ

    // Counts the textures and framebuffers among names 1 to 63, so one left behind by a snapshot
    // raises the sum.
    constexpr GLuint kNamesInUse = 64;
    for (GLuint name = 1; name < kNamesInUse; ++name)
        state["objects"] += glIsTexture(name) + glIsFramebuffer(name);
    return state;
}

class RenderedScreenshotTest : public RenderedCaptureTest
{
protected:
    // The base constructor has just switched screenshots off; this switches them on again.
    RenderedScreenshotTest() { RequestScreenshots(host); }

    // Nothing is drawn between the two swaps, so the screenshot shows what was painted before. The
    // snapshot file is removed here and the screenshot is left for ExpectScreenshot to fetch.
    void TakeSnapshot(const HeadlessContext& on)
    {
        StartSnapshot(on, kKeep);
        on.Swap();
        std::filesystem::remove(host.Take(kTokenDCAPFile).As<SnapshotFile>().path);
    }

    void ExpectScreenshot(Size size, const std::vector<uint8_t>& pixels)
    {
        const std::vector<uint8_t> file = Fetch<ScreenshotFile>(host, kTokenScreenshotFile, "\\.KVR\\.bmp");
        ASSERT_GE(file.size(), kBitmapHeaderSize);
        const Size stated = *ByteReader(Bytes(file).subspan(kBitmapWidthOffset)).Read<Size>();
        EXPECT_EQ(std::pair(stated.width, stated.height), std::pair(size.width, size.height));
        // Four bytes a pixel need no padding at the end of a row, so a 5 by 3 picture is exactly
        // 60 bytes after the header.
        EXPECT_EQ(std::vector(file.begin() + kBitmapHeaderSize, file.end()), pixels);
    }

    void ExpectFaithfulScreenshots(const std::vector<EGLint>& contextAttributes)
    {
        for (const Surface& surface : kSurfaces)
        {
            SCOPED_TRACE(surface.name);
            // A context for each surface, so that the awkward state of one does not reach the
            // next.
            const HeadlessContext fresh(display, kSize, EGL_NO_CONTEXT, contextAttributes);
            surface.bind(surface.size);
            const std::vector<uint8_t> pixels = Paint(surface.size);
            SetAwkwardState();
            const std::map<std::string, GLint> before = ReadState();
            ASSERT_EQ(glGetError(), GLenum{GL_NO_ERROR});

            TakeSnapshot(fresh);
            EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR});
            EXPECT_EQ(ReadState(), before);
            // Starts at -1, so that a query which wrote nothing is not taken for an empty log.
            GLint debugMessages = -1;
            glGetIntegerv(GL_DEBUG_LOGGED_MESSAGES, &debugMessages);
            EXPECT_EQ(debugMessages, 0);
            ExpectScreenshot(surface.size, pixels);
        }
    }
};

TEST_F(RenderedScreenshotTest, ShowsEveryKindOfSurfaceAndLeavesTheStateAsItWas)
{
    ExpectFaithfulScreenshots({});
}

// Such a context does not report mistakes through glGetError, so here the state and the pixels
// carry the check.
TEST_F(RenderedScreenshotTest, DoesSoInAContextWithoutErrorChecks)
{
    ExpectFaithfulScreenshots({EGL_CONTEXT_OPENGL_NO_ERROR_KHR, EGL_TRUE});
}

TEST_F(RenderedScreenshotTest, KeepsTheApplicationsOwnError)
{
    BindTextureFramebuffer(kSize);
    const std::vector<uint8_t> pixels = Paint(kSize);
    // A negative width raises GL_INVALID_VALUE, left unread so that the flag is still set when the
    // snapshot runs.
    glLineWidth(-1);
    TakeSnapshot(context);
    EXPECT_EQ(glGetError(), GLenum{GL_INVALID_VALUE});
    EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR});
    ExpectScreenshot(kSize, pixels);
}

TEST_F(RenderedScreenshotTest, ThereIsNoneOfWhatCannotBeReadAsColours)
{
    // Unsigned integers are no colours to GL, and the framebuffer bound after this has no
    // attachment at all. Both snapshots still yield their own file, which TakeSnapshot takes.
    DrawIntoRenderbuffer(kSize, GL_RGBA8UI, 0);
    TakeSnapshot(context);
    BindNewFramebuffer();
    TakeSnapshot(context);

    EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR});
    EXPECT_THAT(AnnouncedScreenshots(host), testing::ElementsAre("", "")) << "said to be missing";
    EXPECT_THAT(Leftovers(device), IsEmpty());
}

}  // namespace
}  // namespace ZyvTest
