// What an application draws while a host replaces its programs.
#include "tests/shim/overrides/RenderedTest.h"

#include <unistd.h>

#include <numeric>

namespace ZyvTest
{
namespace
{

using namespace ZyvStream;
using testing::ElementsAre;

std::string Fragment(const std::string& declarations, const std::string& color)
{
    return "#version 320 es\nprecision highp float;\n" + declarations +
           "\nout vec4 result;\nvoid main() { result = " + color + "; }";
}

constexpr char kVertex[] = R"(#version 320 es
void main() { gl_Position = vec4(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0, 0.0, 1.0); })";

// The replacements have `color` at other locations, and turn red into green or into blue.
const std::string kOriginal = Fragment("layout(location = 1) uniform vec4 color;", "color");
const std::string kRedToGreen = Fragment("layout(location = 5) uniform vec4 color;", "color.brga");
const std::string kRedToBlue = Fragment("layout(location = 9) uniform vec4 color;", "color.gbra");
constexpr GLint kColor = 1;

GLuint BindNewBuffer(GLenum target, Bytes contents)
{
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(target, buffer);
    glBufferData(target, static_cast<GLsizeiptr>(contents.size()), contents.data(), GL_STATIC_DRAW);
    return buffer;
}

class ProgramOverride : public RenderedTest
{
protected:
    void Use(const std::string& fragment, std::string_view vertex = kVertex)
    {
        program = BuildProgram(vertex, fragment);
        glUseProgram(program);
    }

    void UseRed()
    {
        Use(kOriginal);
        glUniform4f(kColor, 1, 0, 0, 1);
    }

    void Install(const std::string& fragment, std::string_view vertex = kVertex)
    {
        Request(kTokenOverrideRequest, InstallRequest(program, {vertex, fragment}));
    }

    void SwitchOff() { Request(kTokenOverrideRequest, SwitchOffRequest(program)); }

    GLint Location(const char* name) const { return glGetUniformLocation(program, name); }

    GLuint program = 0;
};

TEST_F(ProgramOverride, ChangesTheColorAndFollowsTheApplicationsUniforms)
{
    UseRed();
    Install(kRedToGreen);
    EXPECT_EQ(Render(), kGreen);

    glUniform4f(kColor, 0, 1, 0, 1);
    EXPECT_EQ(Render(), kBlue);

    UseColorProgram(kRed);
    glProgramUniform4f(program, kColor, 1, 0, 0, 1);
    EXPECT_EQ(Render(), kRed);
    glUseProgram(program);
    EXPECT_EQ(Render(), kGreen);

    // Two in one frame: the first replacement is deleted while it is still bound.
    const GLuint first = CurrentProgram();
    host.Send(kTokenOverrideRequest, 0, InstallRequest(program, {kVertex, kOriginal}));
    Install(kRedToBlue);
    EXPECT_EQ(Render(), kBlue);
    EXPECT_FALSE(glIsProgram(first));
    EXPECT_TRUE(host.TakeAll(kTokenOverrideReleased).empty());
}

TEST_F(ProgramOverride, GivesThePictureBackHoweverItEnds)
{
    const auto failToRelink = [&] {
        const GLuint uncompiled = glCreateShader(GL_COMPUTE_SHADER);
        glAttachShader(program, uncompiled);
        glLinkProgram(program);
    };
    const auto relink = [&] {
        glLinkProgram(program);
        glUniform4f(kColor, 0, 0, 1, 1);
    };
    const struct
    {
        const char* name;
        std::function<void()> end;
        bool announced;
    } endings[] = {
        {"switched off", [&] { SwitchOff(); }, false},
        {"unknown action",
         [&] {
             Request(kTokenOverrideRequest, WithSources(OverrideRequest{40, 2, program}, {}));
         },
         false},
        {"no compile", [&] { Install("nonsense"); }, true},
        {"no link", [&] { Install(kRedToBlue, ""); }, true},
        {"relinked", relink, true},
        {"relinked in vain", failToRelink, true},
    };
    for (const auto& ending : endings)
    {
        SCOPED_TRACE(ending.name);
        UseRed();
        Install(kRedToGreen);
        const GLuint replacement = CurrentProgram();
        glUniform4f(kColor, 0, 0, 1, 1);
        ASSERT_EQ(Render(), kRed);

        ending.end();
        EXPECT_EQ(CurrentProgram(), program);
        EXPECT_EQ(Render(), kBlue);
        EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR});
        const std::vector<Token> released = host.TakeAll(kTokenOverrideReleased);
        ASSERT_EQ(released.size(), ending.announced ? 1U : 0U);
        for (const Token& token : released)
        {
            EXPECT_EQ(token.header.argument, static_cast<uint32_t>(getpid()));
            EXPECT_EQ(token.As<OverrideReleased>().replacement, replacement);
        }
    }
}

TEST_F(ProgramOverride, ComesBackWithTheUniformsThatWereSetWhileItWasAway)
{
    UseRed();
    Install(kRedToGreen);
    Switch(kTokenProgramOverrides, false);
    EXPECT_EQ(Render(), kRed);
    glUseProgram(program);
    glUniform4f(kColor, 0, 1, 0, 1);
    EXPECT_EQ(Render(), kGreen);
    Switch(kTokenProgramOverrides, true);
    EXPECT_EQ(Render(), kBlue);

    // An application that saves and restores the binding has the replacement's name in hand.
    const GLuint saved = CurrentProgram();
    SwitchOff();
    glUseProgram(saved);
    glUniform4f(kColor, 0, 0, 1, 1);
    EXPECT_EQ(Render(), kBlue);
    Install(kRedToGreen);
    EXPECT_EQ(Render(), kRed);
}

TEST_F(ProgramOverride, CopiesUniformsOfEveryKind)
{
    const std::string declarations = R"(
        struct Light { float power[2]; };
        uniform Light lights[2];
        uniform vec3 v[4];
        uniform ivec2 i;
        uniform uvec3 u[2];
        uniform bvec2 b;
        uniform mat2x3 m[2];
        uniform mat4 square;
        uniform highp usampler2D table;
        uniform highp sampler2DMS samples;
        layout(rgba8, binding = 1) readonly uniform highp image2D image;
        uniform bool never;
        bool Unread() {
            return float(texture(table, vec2(0)).x) + texelFetch(samples, ivec2(0), 0).x > imageLoad(image, ivec2(0)).x;
        }
        bool AllKept() {
            return lights[1].power[1] == 4.0 && v[0] == vec3(1, 2, 3) && v[3] == vec3(10, 11, 12) && i == ivec2(-5, 6) &&
                   u[1] == uvec3(7u, 8u, 4000000000u) && b == bvec2(false, true) && m[1] == mat2x3(7, 8, 9, 10, 11, 12) &&
                   square[3] == vec4(13, 14, 15, 16) && !(never && Unread());
        })";
    Use(Fragment(declarations, "AllKept() ? vec4(1, 0, 0, 1) : vec4(1)"));
    std::array<GLfloat, 16> counting = {};
    std::iota(counting.begin(), counting.end(), 1.0F);
    glUniform1f(Location("lights[1].power[1]"), 4);
    glUniform3fv(Location("v"), 4, counting.data());
    glUniform2i(Location("i"), -5, 6);
    glUniform3ui(Location("u[1]"), 7, 8, 4000000000);
    glUniform2i(Location("b"), 0, 1);
    glUniformMatrix2x3fv(Location("m"), 2, GL_FALSE, counting.data());
    glUniformMatrix4fv(Location("square"), 1, GL_FALSE, counting.data());
    glUniform1i(Location("table"), 3);
    glUniform1i(Location("samples"), 5);
    ASSERT_EQ(Render(), kRed);

    Install(Fragment("uniform float a;" + declarations, "AllKept() ? vec4(a, 1, 0, 1) : vec4(0, 0, 1, 1)"));
    EXPECT_EQ(Render(), kGreen);
    for (const auto& [sampler, unit] : {std::pair("table", 3), std::pair("samples", 5)})
    {
        GLint copied = 0;
        glGetUniformiv(CurrentProgram(), glGetUniformLocation(CurrentProgram(), sampler), &copied);
        EXPECT_EQ(copied, unit) << sampler;
    }

    glUniform3f(Location("v[3]"), 0, 0, 0);
    EXPECT_EQ(Render(), kBlue);
}

TEST_F(ProgramOverride, SetsNothingThatTheReplacementLacks)
{
    Use(Fragment("uniform float gone[3]; uniform float cut[3]; uniform vec2 retyped;",
                 "vec4(gone[2], cut[2], retyped)"));
    Install(
        Fragment("layout(location = 0) uniform float first[2]; layout(location = 2) uniform float cut[2];"
                 "layout(location = 4) uniform float next; uniform int retyped;",
                 "vec4(first[0] + first[1] + next + float(retyped), cut[1], 0, 1)"));
    for (const char* name : {"gone[0]", "gone[1]", "gone[2]", "cut[1]", "cut[2]"})
        glUniform1f(Location(name), 1);
    glUniform2f(Location("retyped"), 1, 1);
    glUniform1f(-1, 1);
    EXPECT_EQ(Render(), kGreen);
}

// A setter of the whole array reaches the one variable, and one of a later element reaches nothing.
TEST_F(ProgramOverride, AnArrayThatTheReplacementDeclaresAsOneVariableTakesOnlyItsFirstElement)
{
    constexpr std::array<GLfloat, 12> kRedGreenBlue = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1};
    constexpr std::array<GLfloat, 12> kBlueRedGreen = {0, 0, 1, 1, 1, 0, 0, 1, 0, 1, 0, 1};
    Use(Fragment("uniform vec4 colors[3]; uniform int pick;", "colors[pick]"));
    glUniform4fv(Location("colors"), 3, kRedGreenBlue.data());
    Install(Fragment("uniform vec4 colors;", "colors.brga"));
    ASSERT_EQ(Render(), kGreen);

    glUniform4fv(Location("colors"), 3, kBlueRedGreen.data());
    EXPECT_EQ(Render(), kRed);
    glProgramUniform4fv(program, Location("colors"), 2, &kRedGreenBlue[4]);
    EXPECT_EQ(Render(), kBlue);
    glUniform4fv(Location("colors[1]"), 2, kRedGreenBlue.data());
    glProgramUniform4fv(program, Location("colors[1]"), 2, kRedGreenBlue.data());
    EXPECT_EQ(Render(), kBlue);
}

TEST_F(ProgramOverride, KeepsAndFollowsBlockBindings)
{
    const std::string block = "uniform Colors { vec4 color; };";
    Use(Fragment(block + "uniform Dropped { vec4 dropped; };", "color + dropped"));
    const std::array<GLfloat, 4> contents[] = {{0, 0, 0, 0}, {1, 0, 0, 1}, {0, 1, 0, 1}};
    for (GLuint binding = 0; binding < std::size(contents); ++binding)
        glBindBufferBase(GL_UNIFORM_BUFFER, binding, BindNewBuffer(GL_UNIFORM_BUFFER, BytesOf(contents[binding])));
    glUniformBlockBinding(program, glGetUniformBlockIndex(program, "Colors"), 1);

    Install(Fragment("uniform Added { vec4 added; };" + block, "added + color.brga"));
    EXPECT_EQ(Render(), kGreen);
    glUniformBlockBinding(program, glGetUniformBlockIndex(program, "Colors"), 2);
    glUniformBlockBinding(program, glGetUniformBlockIndex(program, "Dropped"), 1);
    EXPECT_EQ(Render(), kBlue);
}

TEST_F(ProgramOverride, KeepsAttributeLocationsAndTransformFeedback)
{
    const auto vertex = [](const std::string& result) {
        return "#version 320 es\nin float given; uniform float added; out float fed;"
               "void main() { gl_Position = vec4(gl_VertexID); fed = " +
               result + "; }";
    };
    Use(kOriginal, vertex("given + added"));
    const char* const varying = "fed";
    glBindAttribLocation(program, 6, "given");
    glTransformFeedbackVaryings(program, 1, &varying, GL_INTERLEAVED_ATTRIBS);
    glLinkProgram(program);
    glVertexAttrib1f(6, 4);
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0,
                     BindNewBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, BytesOf(std::array<GLfloat, 2>())));

    Install(kOriginal, vertex("given * 10.0 + added"));
    glBeginTransformFeedback(GL_POINTS);
    glDrawArrays(GL_POINTS, 0, 1);
    glUniform1f(Location("added"), 2);
    glDrawArrays(GL_POINTS, 0, 1);
    glEndTransformFeedback();

    std::array<GLfloat, 2> fed = {};
    std::memcpy(&fed, glMapBufferRange(GL_TRANSFORM_FEEDBACK_BUFFER, 0, sizeof(fed), GL_MAP_READ_BIT), sizeof(fed));
    EXPECT_THAT(fed, ElementsAre(40, 42));
}

TEST_F(ProgramOverride, ReplacesAStageOfEveryPipeline)
{
    const char* const sources[] = {kVertex, kOriginal.c_str()};
    const GLuint vertex = glCreateShaderProgramv(GL_VERTEX_SHADER, 1, &sources[0]);
    program = glCreateShaderProgramv(GL_FRAGMENT_SHADER, 1, &sources[1]);
    glProgramUniform4f(program, kColor, 1, 0, 0, 1);
    const auto bindNewPipeline = [&] {
        GLuint pipeline = 0;
        glGenProgramPipelines(1, &pipeline);
        glBindProgramPipeline(pipeline);
        glUseProgramStages(pipeline, GL_FRAGMENT_SHADER_BIT, program);
        glUseProgramStages(pipeline, GL_VERTEX_SHADER_BIT, vertex);
        glActiveShaderProgram(pipeline, program);
        return pipeline;
    };
    const GLuint idle = bindNewPipeline();
    bindNewPipeline();

    Install(kRedToBlue, "");
    EXPECT_EQ(Render(), kBlue);
    glBindProgramPipeline(idle);
    EXPECT_EQ(Render(), kBlue);
    bindNewPipeline();
    Install(kRedToGreen, "");
    EXPECT_EQ(Render(), kGreen);
    glUniform4f(kColor, 0, 1, 0, 1);
    EXPECT_EQ(CurrentProgram(), 0U);
    EXPECT_EQ(Render(), kBlue);

    // The idle pipeline still holds the first replacement.
    SwitchOff();
    EXPECT_EQ(Render(), kGreen);
    glBindProgramPipeline(idle);
    EXPECT_EQ(Render(), kGreen);
}

TEST_F(ProgramOverride, ASharingContextFollowsWithABindingOfItsOwn)
{
    UseRed();
    const HeadlessContext second(display, kSize, context.Handle());
    glUseProgram(program);
    context.MakeCurrent();
    UseColorProgram(kBlue);
    Install(kRedToGreen);

    second.MakeCurrent();
    second.Swap();
    EXPECT_EQ(Render(), kGreen);

    context.MakeCurrent();
    glUniform4f(glGetUniformLocation(CurrentProgram(), "color"), 1, 0, 0, 1);
    EXPECT_EQ(Render(), kRed);
    SwitchOff();

    // Its frame has not ended, so it still has the replacement bound.
    second.MakeCurrent();
    glUniform4f(kColor, 0, 0, 1, 1);
    EXPECT_EQ(Render(), kBlue);
}

TEST_F(ProgramOverride, AContextThatSharesNothingKeepsItsProgramOfTheSameName)
{
    UseRed();
    const GLuint overridden = program;
    Install(kRedToGreen);

    const HeadlessContext stranger(display, kSize);
    stranger.Swap();
    UseRed();
    ASSERT_EQ(program, overridden);
    EXPECT_EQ(Render(), kRed);
    EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR});

    context.MakeCurrent();
    EXPECT_EQ(Render(), kGreen);
}

TEST_F(ProgramOverride, DrawsAreSkippedByWhereTheirAttributesComeFrom)
{
    Use(kOriginal, "#version 320 es\nlayout(location = 2) in vec4 corner; void main() { gl_Position = corner; }");
    glUniform4f(kColor, 1, 0, 0, 1);
    const GLfloat corners[] = {-1, -1, 3, -1, -1, 3};
    glEnableVertexAttribArray(2);
    const auto renderBothWays = [&] {
        BindNewBuffer(GL_ARRAY_BUFFER, BytesOf(corners));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        const Pixel fromBuffer = Render();
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 0, corners);
        return std::pair(fromBuffer, Render());
    };

    Switch(kTokenSkipBufferDraws, true);
    EXPECT_EQ(renderBothWays(), std::pair(kBlack, kRed));

    // The replacement has no attribute, but it is the application's program that counts.
    Install(kRedToGreen);
    Switch(kTokenSkipBufferDraws, false);
    Switch(kTokenSkipClientMemoryDraws, true);
    EXPECT_EQ(renderBothWays(), std::pair(kGreen, kBlack));
}

}  // namespace
}  // namespace ZyvTest
