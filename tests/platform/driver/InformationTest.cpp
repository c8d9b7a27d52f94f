// What the driver tells the shim about render targets and shaders.
#include "platform/driver/RenderTarget.h"
#include "platform/driver/ShaderInfo.h"
#include "tests/platform/driver/DriverFixture.h"

namespace ZyvTest
{
namespace
{

using namespace ZyvDriver;
using namespace ZyvDriver::Workstation;
using testing::_;
using testing::ElementsAre;
using testing::FieldsAre;

using Information = DriverFixture;

// Asks twice: the header tells how many attachments there are, and the array is sized from that
// for the second query. A result above zero means success.
RenderTarget Describe(GLuint framebuffer)
{
    const auto info = Own<Entry::kDrvRenderTargetInfo>();
    RenderTarget target;
    EXPECT_GT(info(framebuffer, kRenderTargetHeader, sizeof(target.header), &target.header), 0);
    target.attachments.resize(target.header.attachmentCount);
    const uint32_t size = target.header.attachmentCount * uint32_t{sizeof(RenderTargetAttachment)};
    EXPECT_GT(info(framebuffer, kRenderTargetAttachments, size, target.attachments.data()), 0);
    return target;
}

// The generate and bind functions for textures, framebuffers and renderbuffers share their
// signatures, so one helper serves all three. The new object stays bound when it returns.
GLuint BindNew(decltype(glGenTextures) generate, decltype(glBindTexture) bind, GLenum target)
{
    GLuint name = 0;
    generate(1, &name);
    bind(target, name);
    return name;
}

GLuint Binding(GLenum query)
{
    GLint name = 0;
    glGetIntegerv(query, &name);
    return static_cast<GLuint>(name);
}

TEST_F(Information, DescribesTheSurfaceAndAMultisampledFramebuffer)
{
    const GLuint framebuffer = BindNew(glGenFramebuffers, glBindFramebuffer, GL_FRAMEBUFFER);
    const GLuint renderbuffer = BindNew(glGenRenderbuffers, glBindRenderbuffer, GL_RENDERBUFFER);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_RGB565, 20, 10);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);

    // Framebuffer 0 stands for the surface. It has one color target, and depth and stencil bring
    // the attachments to three, with 32, 24 and 8 bits.
    EXPECT_THAT(Describe(0).header,
                FieldsAre(_, 0, kSize.width, kSize.height, 1, _, 1, _, 3, 32, 24, 8, kRenderTargetSurface));
    // The renderbuffer gives its own size of 20 by 10, its 4 samples and the 16 bits of RGB565.
    // Nothing is attached for depth or stencil, so those bits are 0.
    EXPECT_THAT(Describe(framebuffer).header,
                FieldsAre(_, framebuffer, 20, 10, 4, renderbuffer, 1, _, 1, 16, 0, 0, kRenderTargetFramebufferObject));
}

TEST_F(Information, MeasuresEveryKindOfTextureAndDisturbsNothing)
{
    const GLuint framebuffer = BindNew(glGenFramebuffers, glBindFramebuffer, GL_FRAMEBUFFER);
    const GLuint flat = BindNew(glGenTextures, glBindTexture, GL_TEXTURE_2D);
    glTexStorage2D(GL_TEXTURE_2D, 2, GL_RGBA8, 64, 20);
    // Level 1 of a 64 by 20 texture is 32 by 10, so the driver has to measure the attached level
    // and not the base.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, flat, 1);
    const GLuint array = BindNew(glGenTextures, glBindTexture, GL_TEXTURE_2D_ARRAY);
    glTexStorage3D(GL_TEXTURE_2D_ARRAY, 1, GL_R8, 30, 40, 3);
    glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT2, array, 0, 2);
    const GLuint cube = BindNew(glGenTextures, glBindTexture, GL_TEXTURE_CUBE_MAP);
    glTexStorage2D(GL_TEXTURE_CUBE_MAP, 1, GL_DEPTH_COMPONENT16, 50, 50);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, cube, 0);

    // Binds another framebuffer and texture, so that the one described below is not current. The
    // checks at the end show that the description put these bindings back.
    const GLuint otherFramebuffer = BindTextureFramebuffer({1, 1});
    const GLuint otherTexture = Binding(GL_TEXTURE_BINDING_2D);
    // Leaves an error pending on purpose: the driver's own queries must neither swallow nor
    // replace it. Reading it at the end also satisfies the fixture's destructor, which expects
    // none.
    glLineWidth(-1);
    const RenderTarget target = Describe(framebuffer);

    // The size is the smallest width and the smallest height over the attachments: 30 of 32, 30
    // and 50, and 10 of 10, 40 and 50. No single attachment measures 30 by 10. The color name and
    // bits come from the first of the two color attachments.
    EXPECT_THAT(target.header, FieldsAre(_, framebuffer, 30, 10, 1, flat, 2, _, 3, 32, 16, 0, _));
    EXPECT_THAT(target.attachments, ElementsAre(FieldsAre(_, GL_COLOR_ATTACHMENT0, GL_TEXTURE, flat, 1, 32, 10, 0, 32),
                                                FieldsAre(_, GL_COLOR_ATTACHMENT2, GL_TEXTURE, array, 0, 30, 40, 2, 8),
                                                FieldsAre(_, GL_DEPTH_ATTACHMENT, GL_TEXTURE, cube, 0, 50, 50,
                                                          GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, 16)));
    EXPECT_EQ(Binding(GL_DRAW_FRAMEBUFFER_BINDING), otherFramebuffer);
    EXPECT_EQ(Binding(GL_TEXTURE_BINDING_2D), otherTexture);
    EXPECT_EQ(glGetError(), GLenum{GL_INVALID_VALUE});
}

TEST_F(Information, RefusesWhatItCannotDescribe)
{
    const auto info = Own<Entry::kDrvRenderTargetInfo>();
    RenderTargetHeader header;
    // The refusals are, in order, an unknown framebuffer, a buffer one byte too small, an unknown
    // query and, after the release, no current context.
    EXPECT_LT(info(99, kRenderTargetHeader, sizeof(header), &header), 0);
    EXPECT_LT(info(0, kRenderTargetHeader, sizeof(header) - 1, &header), 0);
    EXPECT_LT(info(0, 3, sizeof(header), &header), 0);
    m_context.Release();
    EXPECT_LT(info(0, kRenderTargetHeader, sizeof(header), &header), 0);
}

TEST_F(Information, SummarizesAShaderOfALinkedProgram)
{
    const auto info = Own<Entry::kDrvShaderInfo>();
    const GLuint program = UseColorProgram(kRed);
    GLuint shaders[2] = {};
    glGetAttachedShaders(program, 2, nullptr, shaders);

    ShaderSummary summary;
    // Success returns the number of bytes written and failure returns 0, unlike the render target
    // query, which fails with a negative number.
    EXPECT_EQ(info(program, shaders[1], kShaderInfoSummary, sizeof(summary), &summary), int32_t{sizeof(summary)});
    EXPECT_THAT(summary, FieldsAre(sizeof(summary), GL_FRAGMENT_SHADER, sizeof(kUniformColorShader), _, 1, 0));

    EXPECT_EQ(info(program, shaders[1], kShaderInfoSummary, sizeof(summary) - 1, &summary), 0);
    EXPECT_EQ(info(program, 99, kShaderInfoSummary, sizeof(summary), &summary), 0);
    // The shader exists, but it is not attached to this new program, so there is nothing to
    // summarize.
    EXPECT_EQ(info(glCreateProgram(), shaders[1], kShaderInfoSummary, sizeof(summary), &summary), 0);
}

}  // namespace
}  // namespace ZyvTest
