// Forced render state, on the workstation driver.
#include "tests/shim/support/TestHost.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/gl/GlSupport.h"

#include <gmock/gmock.h>

#include <map>
#include <string>

namespace ZyvTest
{
namespace
{

using namespace ZyvStream;

constexpr Size kSize = {8, 8};

using GLState = std::map<GLenum, std::array<GLint, 4>>;

GLState ReadState()
{
    GLState state;
    for (const GLenum name :
         {GL_CULL_FACE_MODE, GL_SCISSOR_BOX, GL_VIEWPORT, GL_STENCIL_FUNC, GL_STENCIL_REF, GL_STENCIL_VALUE_MASK,
          GL_STENCIL_BACK_FUNC, GL_STENCIL_BACK_REF, GL_STENCIL_BACK_VALUE_MASK, GL_DEPTH_FUNC, GL_COLOR_WRITEMASK})
        glGetIntegerv(name, state[name].data());
    for (const GLenum name :
         {GL_CULL_FACE, GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_BLEND, GL_DEPTH_TEST, GL_MULTISAMPLE_EXT})
        state[name][0] = glIsEnabled(name);
    return state;
}

GLint GetInteger(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Blending, then the colour mask, of one draw buffer.
using DrawBufferState = std::array<GLint, 5>;
using DrawBuffersState = std::array<DrawBufferState, 2>;

// The application's calls for one draw buffer's state, which GL offers only through eglGetProcAddress. GLES 3.2
// has them in its core; 3.0 and 3.1 by GL_EXT_draw_buffers_indexed or GL_OES_draw_buffers_indexed, whose names
// end in that suffix.
struct IndexedCalls
{
    explicit IndexedCalls(const std::string& suffix = "")
        : enable(Find<PFNGLENABLEIPROC>("glEnablei" + suffix)),
          disable(Find<PFNGLDISABLEIPROC>("glDisablei" + suffix)),
          isEnabled(Find<PFNGLISENABLEDIPROC>("glIsEnabledi" + suffix)),
          colorMask(Find<PFNGLCOLORMASKIPROC>("glColorMaski" + suffix))
    {
    }

    template <typename Function>
    static Function Find(const std::string& name)
    {
        return reinterpret_cast<Function>(eglGetProcAddress(name.c_str()));
    }

    DrawBuffersState Read() const
    {
        DrawBuffersState state = {};
        for (GLuint index = 0; index < state.size(); ++index)
        {
            state[index][0] = isEnabled(GL_BLEND, index);
            glGetIntegeri_v(GL_COLOR_WRITEMASK, index, &state[index][1]);
        }
        return state;
    }

    PFNGLENABLEIPROC enable;
    PFNGLDISABLEIPROC disable;
    PFNGLISENABLEDIPROC isEnabled;
    PFNGLCOLORMASKIPROC colorMask;
};

// The switch takes effect at the frame end.
void SwitchOverride(TestHost& host, const HeadlessContext& context, uint32_t token, bool on)
{
    host.Switch(token, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(context.Handle())), on);
    context.Swap();
}

// At level 3 no state wrapper is installed until the host asks for an override, so the shim has seen none of
// the application's state.
class RenderOverrides : public testing::Test
{
protected:
    void SetUp() override
    {
        UseColorProgram(kGreen);
        host.Set(kTokenSetAutoDelimiter, 0);
    }

    void TearDown() override { EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR}); }

    // Every forcible state is away from its default, and still lets the triangle through.
    static void SetOwnState()
    {
        for (const GLenum capability : {GL_CULL_FACE, GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_BLEND, GL_DEPTH_TEST})
            glEnable(capability);
        glEnable(GL_MULTISAMPLE_EXT);
        glFrontFace(GL_CW);
        glCullFace(GL_FRONT);
        glScissor(1, 1, 6, 6);
        glViewport(2, 2, 5, 5);
        glStencilFuncSeparate(GL_FRONT, GL_NOTEQUAL, 3, 0x0F);
        glStencilFuncSeparate(GL_BACK, GL_GEQUAL, 5, 0x3F);
        glDepthFunc(GL_LEQUAL);
        glColorMask(GL_TRUE, GL_TRUE, GL_FALSE, GL_TRUE);
    }

    void Force(uint32_t token, bool on = true) { SwitchOverride(host, context, token, on); }

    // Clears while the application's state is still in force, so call it once after each change.
    static Pixel ClearAndDraw()
    {
        ClearTo(kRed);
        DrawCoveringTriangle();
        return ReadPixel(4, 4);
    }

    static void ClearDepthAndStencil() { glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT); }

    ScopedVariable level{"ZYV_DRIVER_LEVEL", "3"};
    HeadlessDisplay display;
    HeadlessContext context{display, kSize};
    TestHost host;
    IndexedCalls indexed;
};

TEST_F(RenderOverrides, EachOverrideChangesItsOwnStateAndGivesItBack)
{
    const struct
    {
        uint32_t token;
        GLState forced;
        Pixel pixel;
    } cases[] = {
        {0x0402002A, {{GL_CULL_FACE, {0}}}, kGreen},
        {0x0402002B, {{GL_CULL_FACE_MODE, {GL_FRONT_AND_BACK}}}, kRed},
        {0x04020046, {{GL_CULL_FACE_MODE, {GL_BACK}}}, kRed},
        {0x04020047, {}, kGreen},
        {0x0402002C, {{GL_SCISSOR_BOX, {0, 0, 1, 1}}}, kRed},
        {0x0402002D, {{GL_VIEWPORT, {0, 0, 1, 1}}}, kRed},
        {0x0402002E, {{GL_BLEND, {0}}}, kGreen},
        {0x0402002F, {{GL_STENCIL_TEST, {0}}}, kGreen},
        {0x04020030, {{GL_STENCIL_FUNC, {GL_NEVER}}, {GL_STENCIL_BACK_FUNC, {GL_NEVER}}}, kRed},
        {0x04020031, {{GL_DEPTH_TEST, {0}}}, kGreen},
        {0x04020032, {{GL_DEPTH_FUNC, {GL_NEVER}}}, kRed},
        {0x04020033, {{GL_COLOR_WRITEMASK, {0, 0, 0, 0}}}, kRed},
        {0x04020034, {{GL_MULTISAMPLE_EXT, {0}}}, kGreen},
    };
    ClearTo(kBlack);
    ClearDepthAndStencil();
    SetOwnState();
    const GLState own = ReadState();
    for (const auto& [token, forced, pixel] : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << token);
        Force(token);
        EXPECT_EQ(ClearAndDraw(), pixel);
        GLState expected = forced;
        expected.insert(own.begin(), own.end());
        EXPECT_EQ(ReadState(), expected);

        Force(token, false);
        EXPECT_EQ(ClearAndDraw(), kGreen);
        EXPECT_EQ(ReadState(), own);
    }
}

TEST_F(RenderOverrides, WhenTheHostVanishesTheNextDrawHasWhatTheApplicationSetMeanwhile)
{
    ClearTo(kBlack);
    ClearDepthAndStencil();
    SetOwnState();
    const GLState wanted = ReadState();
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_GREATER);
    glColorMask(GL_FALSE, GL_TRUE, GL_TRUE, GL_TRUE);
    glCullFace(GL_BACK);
    glViewport(0, 0, 3, 3);

    for (const uint32_t token :
         {kTokenForceDepthNever, kTokenForceNoColorWrites, kTokenForceCullAll, kTokenForceTinyViewport})
        Force(token);
    DrawCoveringTriangle();
    SetOwnState();
    DrawCoveringTriangle();
    EXPECT_EQ(ReadPixel(4, 4), kBlack);

    // No EGL call comes in between.
    host.Vanish();
    DrawCoveringTriangle();
    EXPECT_EQ(ReadPixel(4, 4), kGreen);
    EXPECT_EQ(ReadState(), wanted);
}

TEST_F(RenderOverrides, AnEglCallAlsoRestoresAndLeavesAViewportThatWasNeverForced)
{
    Force(kTokenForceNoColorWrites);
    DrawCoveringTriangle();
    glViewport(3, 3, 2, 2);

    host.Vanish();
    context.Swap();
    EXPECT_THAT(ReadState()[GL_COLOR_WRITEMASK], testing::Each(1));
    EXPECT_EQ(ClearAndDraw(), kGreen);
    EXPECT_EQ(ReadPixel(0, 0), kRed);
}

TEST_F(RenderOverrides, StateThatIsNotForcedIsLeftAlone)
{
    indexed.enable(GL_BLEND, 1);
    indexed.colorMask(1, GL_FALSE, GL_TRUE, GL_TRUE, GL_TRUE);

    for (const bool on : {true, false})
    {
        Force(kTokenForceCullAll, on);
        EXPECT_EQ(ClearAndDraw(), on ? kRed : kGreen);
        EXPECT_EQ(indexed.Read()[1], (DrawBufferState{1, 0, 1, 1, 1}));
    }
}

// The GLES version of a context that Mesa gives, and the suffix of the indexed calls that the application uses.
struct IndexedFamily
{
    const char* version;
    const char* suffix;
};

void PrintTo(const IndexedFamily& family, std::ostream* out)
{
    *out << "GLES " << family.version << " with the " << (*family.suffix != 0 ? family.suffix : "core") << " names";
}

class GlesVersion : public testing::WithParamInterface<IndexedFamily>
{
    ScopedVariable m_version{"MESA_GLES_VERSION_OVERRIDE", GetParam().version};
};

// Most applications set their state before every frame. They blend on the second draw buffer and mask it apart.
class EveryFrame : public GlesVersion, public RenderOverrides
{
protected:
    EveryFrame() { indexed = IndexedCalls(GetParam().suffix); }

    void SetUp() override
    {
        ASSERT_THAT(reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                    testing::StartsWith(std::string("OpenGL ES ") + GetParam().version));
        RenderOverrides::SetUp();
        glEnable(GL_STENCIL_TEST);
        SetFrameState();
        ClearTo(kBlack);
        ClearDepthAndStencil();
        own = ReadState();
        ownBuffers = indexed.Read();
    }

    // The triangle faces the viewer, and passes every test.
    void SetFrameState() const
    {
        glViewport(1, 1, 7, 7);
        glEnable(GL_SCISSOR_TEST);
        glScissor(2, 2, 5, 5);
        glDisable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glStencilFunc(GL_ALWAYS, 1, 0xFF);
        indexed.disable(GL_BLEND, 0);
        indexed.enable(GL_BLEND, 1);
        indexed.colorMask(1, GL_FALSE, GL_TRUE, GL_TRUE, GL_TRUE);
    }

    // Frames of the application under the override, each checked.
    void RunFrames(const GLState& forced, Pixel pixel, const DrawBuffersState& forcedBuffers)
    {
        GLState expected = forced;
        expected.insert(own.begin(), own.end());
        for (int frame = 0; frame < 3; ++frame)
        {
            SCOPED_TRACE(testing::Message() << "frame " << frame);
            SetFrameState();
            EXPECT_EQ(ClearAndDraw(), pixel);
            EXPECT_EQ(ReadState(), expected);
            EXPECT_EQ(indexed.Read(), forcedBuffers);
            context.Swap();
        }
    }

    void ExpectOwnState()
    {
        SetFrameState();
        EXPECT_EQ(ClearAndDraw(), kGreen);
        EXPECT_EQ(ReadState(), own);
        EXPECT_EQ(indexed.Read(), ownBuffers);
    }

    GLState own;
    DrawBuffersState ownBuffers;
};

TEST_P(EveryFrame, TheApplicationDoesNotUndoAForcedStateAndHasItsOwnOnceItIsWithdrawn)
{
    const DrawBuffersState noBlending = {{{0, 1, 1, 1, 1}, {0, 0, 1, 1, 1}}};
    const DrawBuffersState noColorWrites = {{{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}}};
    const struct
    {
        uint32_t token;
        GLState forced;
        Pixel pixel;
        DrawBuffersState buffers;
    } cases[] = {
        {kTokenForceTinyViewport, {{GL_VIEWPORT, {0, 0, 1, 1}}}, kRed, ownBuffers},
        {kTokenForceTinyScissor, {{GL_SCISSOR_BOX, {0, 0, 1, 1}}}, kRed, ownBuffers},
        {kTokenForceCullFront, {{GL_CULL_FACE, {1}}, {GL_CULL_FACE_MODE, {GL_FRONT}}}, kRed, ownBuffers},
        {kTokenForceCullBack, {{GL_CULL_FACE, {1}}}, kGreen, ownBuffers},
        {kTokenForceStencilNever,
         {{GL_STENCIL_FUNC, {GL_NEVER}}, {GL_STENCIL_BACK_FUNC, {GL_NEVER}}},
         kRed,
         ownBuffers},
        {kTokenForceBlendOff, {}, kGreen, noBlending},
        {kTokenForceNoColorWrites, {{GL_COLOR_WRITEMASK, {0, 0, 0, 0}}}, kRed, noColorWrites},
    };
    for (const auto& [token, forced, pixel, buffers] : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << token);
        Force(token);
        RunFrames(forced, pixel, buffers);
        Force(token, false);
        ExpectOwnState();
    }
}

TEST_P(EveryFrame, WhenTheHostGoesEachStateIsAsTheApplicationSetItWithEveryDrawBuffersOwn)
{
    for (const uint32_t token : {kTokenForceTinyViewport, kTokenForceTinyScissor, kTokenForceCullFront,
                                 kTokenForceStencilNever, kTokenForceBlendOff, kTokenForceNoColorWrites})
        Force(token);
    const GLState forced = {
        {GL_VIEWPORT, {0, 0, 1, 1}},       {GL_SCISSOR_BOX, {0, 0, 1, 1}}, {GL_CULL_FACE, {1}},
        {GL_CULL_FACE_MODE, {GL_FRONT}},   {GL_STENCIL_FUNC, {GL_NEVER}},  {GL_STENCIL_BACK_FUNC, {GL_NEVER}},
        {GL_COLOR_WRITEMASK, {0, 0, 0, 0}}};
    RunFrames(forced, kRed, {{{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}});

    host.Vanish();
    ExpectOwnState();
}

TEST_P(EveryFrame, APlainBlendSwitchWhileBlendingIsForcedOffIsEveryDrawBuffersAfterwards)
{
    const struct
    {
        void (*set)(GLenum);
        GLint enabled;
    } cases[] = {{glDisable, 0}, {glEnable, 1}};
    for (const auto& [set, enabled] : cases)
    {
        SCOPED_TRACE(enabled);
        SetFrameState();
        Force(kTokenForceBlendOff);
        set(GL_BLEND);
        EXPECT_EQ(ClearAndDraw(), kGreen);
        Force(kTokenForceBlendOff, false);
        DrawCoveringTriangle();
        const DrawBuffersState buffers = indexed.Read();
        EXPECT_EQ(buffers[0][0], enabled);
        EXPECT_EQ(buffers[1][0], enabled);
    }
}

// GL refuses a draw buffer that the context lacks, and the shadow has no room for it.
TEST_P(EveryFrame, ADrawBufferPastTheLastIsRefusedWhileBlendingIsForcedOff)
{
    Force(kTokenForceBlendOff);
    const auto count = static_cast<GLuint>(GetInteger(GL_MAX_DRAW_BUFFERS));
    for (const GLuint index : {count, GLuint{16}, GLuint{1} << 20})
    {
        SCOPED_TRACE(index);
        indexed.enable(GL_BLEND, index);
        EXPECT_EQ(glGetError(), GLenum{GL_INVALID_VALUE});
        indexed.disable(GL_BLEND, index);
        EXPECT_EQ(glGetError(), GLenum{GL_INVALID_VALUE});
    }
    RunFrames({}, kGreen, {{{0, 1, 1, 1, 1}, {0, 0, 1, 1, 1}}});
    Force(kTokenForceBlendOff, false);
    ExpectOwnState();
}

// A draw buffer's blending reaches the wrappers under every name of the call; no wrapper sees its own mask being
// set, so GL is asked.
TEST_P(EveryFrame, AChangeOfOneDrawBufferMadeUnderTheForceIsWhatItHasOnceTheForceEndsOrTheHostGoes)
{
    const struct
    {
        uint32_t token;
        void (*change)(const IndexedCalls&);
        DrawBufferState forced;
        DrawBufferState changed;
    } cases[] = {
        {kTokenForceBlendOff,
         [](const IndexedCalls& calls) { calls.disable(GL_BLEND, 1); },
         {0, 0, 1, 1, 1},
         {0, 0, 1, 1, 1}},
        {kTokenForceNoColorWrites,
         [](const IndexedCalls& calls) { calls.colorMask(1, GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE); },
         {1, 0, 0, 0, 0},
         {1, 1, 0, 1, 0}},
    };
    for (const auto& [token, change, forced, changed] : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << token);
        SetFrameState();
        Force(token);
        change(indexed);
        DrawCoveringTriangle();
        EXPECT_EQ(indexed.Read()[1], forced);
        Force(token, false);
        DrawCoveringTriangle();
        EXPECT_EQ(indexed.Read()[1], changed);
    }

    SetFrameState();
    for (const auto& row : cases)
        Force(row.token);
    for (const auto& row : cases)
        row.change(indexed);
    DrawCoveringTriangle();
    host.Vanish();
    DrawCoveringTriangle();
    EXPECT_EQ(indexed.Read()[1], (DrawBufferState{0, 1, 0, 1, 0}));
}

// Colours that show blending: drawn over kUnderneath with glBlendFunc(GL_ONE, GL_ONE), kDrawn gives kBlended.
constexpr Pixel kUnderneath = {0x40, 0x00, 0x40, 0xFF};
constexpr Pixel kDrawn = {0x40, 0x00, 0xBF, 0xFF};
constexpr Pixel kBlended = {0x80, 0x00, 0xFF, 0xFF};

constexpr char kTwoOutputsShader[] = R"(#version 300 es
precision mediump float;
uniform vec4 color;
layout(location = 0) out vec4 first;
layout(location = 1) out vec4 second;
void main() { first = color; second = color; })";

// Binds a framebuffer that draws into two RGBA8 textures and reads from the second.
void BindTwoDrawBuffers()
{
    BindTextureFramebuffer(kSize);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, kSize.width, kSize.height);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, texture, 0);
    constexpr GLenum kBuffers[] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    glDrawBuffers(2, kBuffers);
    glReadBuffer(GL_COLOR_ATTACHMENT1);
}

// The application asks for blending on its second draw buffer in every frame, and at last turns it off there.
TEST_P(EveryFrame, TheSecondDrawBufferBlendsOnlyWhileTheApplicationWantsItAndNoHostForbidsIt)
{
    constexpr int kFrames = 10;
    BindTwoDrawBuffers();
    const GLuint program = BuildProgram(kCoveringVertexShader, kTwoOutputsShader);
    glUseProgram(program);
    glUniform4f(glGetUniformLocation(program, "color"), kDrawn[0] / 255.0F, kDrawn[1] / 255.0F, kDrawn[2] / 255.0F,
                kDrawn[3] / 255.0F);
    glBlendFunc(GL_ONE, GL_ONE);
    indexed.colorMask(1, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const auto frame = [&] {
        ClearTo(kUnderneath);
        DrawCoveringTriangle();
        const Pixel drawn = ReadPixel(4, 4);
        context.Swap();
        return drawn;
    };

    for (const bool hostGoes : {false, true})
    {
        SCOPED_TRACE(hostGoes ? "the host goes" : "the force is withdrawn");
        indexed.enable(GL_BLEND, 1);
        EXPECT_EQ(frame(), kBlended);

        Force(kTokenForceBlendOff);
        int blended = 0;
        for (int count = 0; count < kFrames; ++count)
        {
            indexed.enable(GL_BLEND, 1);
            blended += frame() == kBlended ? 1 : 0;
        }
        EXPECT_EQ(blended, 0) << "frames of " << kFrames;
        indexed.disable(GL_BLEND, 1);

        if (hostGoes)
            host.Vanish();
        else
            Force(kTokenForceBlendOff, false);
        EXPECT_EQ(frame(), kDrawn);
        EXPECT_EQ(indexed.Read()[0][0], 0);
        EXPECT_EQ(indexed.Read()[1][0], 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Gles, EveryFrame,
                         testing::Values(IndexedFamily{"3.2", ""}, IndexedFamily{"3.1", "EXT"},
                                         IndexedFamily{"3.1", "OES"}, IndexedFamily{"3.0", "EXT"},
                                         IndexedFamily{"3.0", "OES"}),
                         [](const testing::TestParamInfo<IndexedFamily>& row) {
                             std::string name = std::string("Gles") + row.param.version + row.param.suffix;
                             std::erase(name, '.');
                             return name;
                         });

TEST_F(RenderOverrides, WhatAnOverrideKeptFromGLIsSetEvenIfNothingWasDrawnUnderIt)
{
    Force(kTokenForceNoColorWrites);
    glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_TRUE);
    Force(kTokenForceNoColorWrites, false);
    DrawCoveringTriangle();
    EXPECT_THAT(ReadState()[GL_COLOR_WRITEMASK], testing::ElementsAre(1, 0, 1, 1));
}

TEST_F(RenderOverrides, ACallThatGLRefusesUnderAForcedStateIsTheApplicationsErrorAlone)
{
    const struct
    {
        uint32_t token;
        void (*refused)();
        GLenum error;
    } cases[] = {
        {kTokenForceStencilNever, [] { glStencilFunc(GL_FRONT, 3, 0xFF); }, GL_INVALID_ENUM},
        {kTokenForceTinyViewport, [] { glViewport(0, 0, -1, 4); }, GL_INVALID_VALUE},
        {kTokenForceTinyScissor, [] { glScissor(0, 0, 4, -1); }, GL_INVALID_VALUE},
        {kTokenForceCullAll, [] { glCullFace(GL_NEVER); }, GL_INVALID_ENUM},
        {kTokenForceDepthNever, [] { glDepthFunc(GL_FRONT); }, GL_INVALID_ENUM},
    };
    SetOwnState();
    const GLState own = ReadState();
    for (const auto& [token, refused, error] : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << token);
        Force(token);
        DrawCoveringTriangle();
        refused();
        EXPECT_EQ(glGetError(), error);

        Force(token, false);
        DrawCoveringTriangle();
        EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR});
        EXPECT_EQ(ReadState(), own);
    }
}

TEST_F(RenderOverrides, AZeroSizedBoxIsTheApplicationsOwnWhileTheTinyOneIsForcedAndAfterwards)
{
    const struct
    {
        uint32_t token;
        void (*set)();
        GLenum name;
        std::array<GLint, 4> own;
    } cases[] = {
        {kTokenForceTinyViewport, [] { glViewport(2, 3, 0, 0); }, GL_VIEWPORT, {2, 3, 0, 0}},
        {kTokenForceTinyScissor, [] { glScissor(3, 2, 0, 0); }, GL_SCISSOR_BOX, {3, 2, 0, 0}},
    };
    for (const auto& [token, set, name, own] : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << token);
        Force(token);
        DrawCoveringTriangle();
        set();
        DrawCoveringTriangle();
        EXPECT_EQ(ReadState()[name], (std::array<GLint, 4>{0, 0, 1, 1}));

        Force(token, false);
        DrawCoveringTriangle();
        EXPECT_EQ(ReadState()[name], own);
    }
}

// No wrapper sees a draw buffer's own mask being set, so GL is asked.
TEST_F(RenderOverrides, AMaskThatIsSetForOneDrawBufferWhileWritesAreForcedOffIsWhatItHasAfterwards)
{
    Force(kTokenForceNoColorWrites);
    indexed.colorMask(1, GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
    DrawCoveringTriangle();
    EXPECT_EQ(indexed.Read()[1], (DrawBufferState{0, 0, 0, 0, 0}));
    indexed.colorMask(2, GL_FALSE, GL_FALSE, GL_TRUE, GL_FALSE);

    Force(kTokenForceNoColorWrites, false);
    DrawCoveringTriangle();
    EXPECT_EQ(indexed.Read()[1], (DrawBufferState{0, 1, 0, 1, 0}));
    GLint mask[4] = {};
    glGetIntegeri_v(GL_COLOR_WRITEMASK, 2, mask);
    EXPECT_THAT(mask, testing::ElementsAre(0, 0, 1, 0));
    EXPECT_THAT(ReadState()[GL_COLOR_WRITEMASK], testing::Each(1)) << "the first draw buffer's";
}

// An engine that caches its state sets its stencil function once, and draws into a framebuffer with stencil while
// its surface has none. There GL answers any stencil reference as 0. At level 2 the shim has seen the call; at level 3
// it has not.
class StencilSetOnce : public testing::TestWithParam<const char*>
{
protected:
    StencilSetOnce() : m_framebuffer(BindTextureFramebuffer(kSize))
    {
        UseColorProgram(kGreen);
        host.Set(kTokenSetAutoDelimiter, 0);
        glGenRenderbuffers(1, &m_stencil);
        glBindRenderbuffer(GL_RENDERBUFFER, m_stencil);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, kSize.width, kSize.height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_stencil);
        glClearStencil(5);
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_EQUAL, 5, 0xFF);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    void TearDown() override { EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR}); }

    void Force(uint32_t token, bool on = true) { SwitchOverride(host, context, token, on); }

    // One frame, drawn into the framebuffer with the front face and then the back face towards the viewer. It
    // swaps with the surface bound.
    void ExpectFrame(Pixel pixel, GLenum function = GL_EQUAL)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        for (const GLenum front : {GL_CCW, GL_CW})
        {
            SCOPED_TRACE(front == GL_CCW ? "front face" : "back face");
            glFrontFace(front);
            glClear(GL_STENCIL_BUFFER_BIT);
            ClearTo(kRed);
            DrawCoveringTriangle();
            EXPECT_EQ(ReadPixel(), pixel);
        }
        EXPECT_EQ(GetInteger(GL_STENCIL_FUNC), function);
        EXPECT_EQ(GetInteger(GL_STENCIL_REF), 5);
        EXPECT_EQ(GetInteger(GL_STENCIL_BACK_REF), 5);
        EXPECT_EQ(GetInteger(GL_STENCIL_VALUE_MASK), 0xFF);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        context.Swap();
    }

    ScopedVariable level{"ZYV_DRIVER_LEVEL", GetParam()};
    HeadlessDisplay display{/*stencilBits=*/0};
    HeadlessContext context{display, kSize};
    TestHost host;

    // With a stencil buffer of 8 bits.
    GLuint m_framebuffer;

private:
    GLuint m_stencil = 0;
};

TEST_P(StencilSetOnce, TheApplicationsReferenceComesBackWhenTheOverrideIsWithdrawnAndWhenTheHostGoes)
{
    ASSERT_EQ(GetInteger(GL_STENCIL_BITS), 0) << "the surface has no stencil";
    ExpectFrame(kGreen);

    Force(kTokenForceStencilNever);
    ExpectFrame(kRed, GL_NEVER);
    Force(kTokenForceStencilNever, false);
    ExpectFrame(kGreen);

    Force(kTokenForceStencilNever);
    ExpectFrame(kRed, GL_NEVER);
    host.Vanish();
    ExpectFrame(kGreen);
}

// Where the bound draw framebuffer has too few stencil bits, the shim reads the references on a framebuffer of its
// own. The application's framebuffers, its renderbuffer and its pending error are as it left them.
TEST_P(StencilSetOnce, TheReadLeavesTheApplicationsBindingsAndItsError)
{
    const GLuint draw = BindTextureFramebuffer(kSize);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
    GLuint renderbuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    ASSERT_EQ(GetInteger(GL_STENCIL_BITS), 0);
    glLineWidth(-1);

    Force(kTokenForceStencilNever);
    EXPECT_EQ(GetInteger(GL_DRAW_FRAMEBUFFER_BINDING), draw);
    EXPECT_EQ(GetInteger(GL_READ_FRAMEBUFFER_BINDING), m_framebuffer);
    EXPECT_EQ(GetInteger(GL_RENDERBUFFER_BINDING), renderbuffer);
    EXPECT_EQ(glGetError(), GLenum{GL_INVALID_VALUE});
    EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR});

    Force(kTokenForceStencilNever, false);
    ExpectFrame(kGreen);
}

INSTANTIATE_TEST_SUITE_P(Levels, StencilSetOnce, testing::Values("2", "3"));

TEST(ScopeTestSwitch, WritesWholeBlocksOfTheScenesStreamIntoADumpFile)
{
    const DeviceRoot device;
    device.MakeDirectory("/data/vendor/gpu");
    ChildProcess scene({ZYV_SCENE, "--frames", "20"},
                       {"LD_LIBRARY_PATH=" ZYV_DRIVER_DIR, "ZYV_DRIVER_LEVEL=3", "DEBUG_EGL_PROFILER_SCOPETEST=1"});
    ASSERT_EQ(scene.Wait(), 0) << scene.Output();
    ASSERT_EQ(device.Files().size(), 1U);
    EXPECT_THAT(device.Files()[0].filename(),
                testing::MatchesRegex("gpu_scope_data_" + std::to_string(scene.Pid()) + "_0x[0-9A-F]+\\.bin"));

    const std::vector<uint8_t> dump = ReadFile(device.Files()[0]);
    size_t blocks = 0;
    for (ByteReader rest(dump); !rest.Rest().empty(); ++blocks)
        ASSERT_TRUE(rest.Take(ByteReader(rest).Read<uint32_t>().value()));
    EXPECT_GE(blocks, 18U);
}

}  // namespace
}  // namespace ZyvTest
