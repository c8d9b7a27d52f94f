// Program requests on the fake driver: malformed ones, a driver that fails, and the calls that reach it.
#include "tests/shim/overrides/FakePrograms.h"
#include "tests/shim/overrides/Requests.h"
#include "tests/shim/support/ShimTest.h"

namespace ZyvTest
{
namespace
{

using namespace ZyvStream;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr Sources kGood = {"vertex", "fragment"};

GLint LocationIn(GLuint program)
{
    return program * FakePrograms::kLocationStride;
}

class ProgramRequest : public ShimTest
{
protected:
    void Start(uint32_t level = 2)
    {
        StartApplication(level);
        ConnectHost();
        program = programs.Create();
        driver.Call<Entry::glUseProgram>(program);
    }

    void Request(const std::vector<uint8_t>& payload)
    {
        host->Command(kTokenOverrideRequest, 0, payload);
        driver.Swap();
    }

    // The locations at which a setter of the program's uniform arrives.
    std::vector<GLint> SetUniform()
    {
        driver.ClearCalls();
        driver.Call<Entry::glUniform1f>(LocationIn(program), 0.5F);
        std::vector<GLint> locations;
        for (const DriverCall& call : driver.Calls({Entry::glUniform1f}))
            locations.push_back(FromWord<GLint>(call.arguments[0]));
        return locations;
    }

    ScopedVariable progOverrides{"DEBUG_EGL_PROFILER_PROGOVERRIDES", "1"};
    FakePrograms programs{driver};
    GLuint program = 0;
};

TEST_F(ProgramRequest, MalformedOnesAreLoggedAndDoNotHoldUpTheNext)
{
    Start();
    const auto cut = [](std::vector<uint8_t> payload, size_t missing) {
        payload.resize(payload.size() - missing);
        return payload;
    };
    const OverrideRequest wrapsRound = {.action = kInstallOverride, .program = program, .lengths = {UINT32_MAX, 1}};
    const CompileCheckRequest checkWrapsRound = {.lengths = {0, 0, 0, 0, 1U << 31, 1U << 31}};

    host->Send(kTokenOverrideRequest);
    host->Send(kTokenOverrideRequest, 0, cut(InstallRequest(program, {}), 1));
    host->Send(kTokenOverrideRequest, 0, cut(InstallRequest(program, kGood), 1));
    host->Send(kTokenOverrideRequest, 0, BytesOf(wrapsRound));
    host->Send(kTokenOverrideRequest, 0, WithSources(OverrideRequest{36, kInstallOverride, program}, kGood));
    host->Send(kTokenCompileCheck);
    host->Send(kTokenCompileCheck, 0, cut(CheckRequest(1, kGood), 1));
    host->Send(kTokenCompileCheck, 0, BytesOf(checkWrapsRound));
    host->Send(kTokenCompileCheck, 0, CheckRequest(2, kGood, 2));
    host->Send(kTokenCompileCheck, 0, CheckRequest(3, kGood));

    driver.ClearCalls();
    testing::internal::CaptureStderr();
    Request(InstallRequest(program, kGood));
    EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::MatchesRegex("([^\n]*Dropped [^\n]*\n){9}"));

    EXPECT_EQ(driver.Count(Entry::glCreateProgram), 2U);
    EXPECT_NE(programs.Bound(), program);
    const std::vector<Token> answers = host->TakeAll(kTokenInfoLog);
    ASSERT_EQ(answers.size(), 1U);
    EXPECT_EQ(answers[0].As<CompileCheckReply>().requestId, 3U);
}

TEST_F(ProgramRequest, OneThatFailsLeavesNoObjectAndNoError)
{
    Start();
    for (const auto& request : {InstallRequest(program, {"vertex", "!"}), InstallRequest(program, {"?", "fragment"}),
                                InstallRequest(program + 1, kGood), InstallRequest(0, kGood)})
        Request(request);
    driver.Returns(Entry::glCreateShader, 0);
    Request(InstallRequest(program, kGood));
    driver.Returns(Entry::glCreateProgram, 0);
    host->Send(kTokenCompileCheck, 0, CheckRequest(1, kGood));
    Request(InstallRequest(program, kGood));

    EXPECT_EQ(host->Take(kTokenInfoLog).As<CompileCheckReply>().success, 0U);
    EXPECT_THAT(host->TakeAll(kTokenOverrideReleased), IsEmpty());
    EXPECT_EQ(programs.Bound(), program);
    EXPECT_EQ(programs.ProgramCount(), 1U);
    EXPECT_EQ(programs.ShaderCount(), 0U);
    EXPECT_EQ(programs.Errors(), 0U);
}

TEST_F(ProgramRequest, NoneCostsTheApplicationAProgramThatItDeletedWhileBound)
{
    Start();
    const GLuint other = programs.Create();
    driver.Call<Entry::glDeleteProgram>(program);
    Request(InstallRequest(program, kGood));
    Request(InstallRequest(other, kGood));
    EXPECT_EQ(programs.Bound(), program);
}

TEST_F(ProgramRequest, TheDriverRecordsASetterOnceAndRunsOnlyTheShimsRepeats)
{
    Start(3);
    Request(InstallRequest(program, kGood));
    const GLuint replacement = programs.Bound();

    EXPECT_THAT(SetUniform(), ElementsAre(LocationIn(program), LocationIn(program), LocationIn(replacement)));
    std::vector<Word> statesC;
    for (const DriverCall& call : driver.Calls({Entry::kDrvSetSuspendStateC}))
        statesC.push_back(call.arguments[0]);
    EXPECT_THAT(statesC, ElementsAre(0, 0xC));
    std::vector<std::string> recorded;
    for (const DriverCall& call : driver.Calls())
    {
        if (IsGles(call.entry) && !call.suspended)
            recorded.push_back(NameOf(call.entry));
    }
    EXPECT_THAT(recorded, ElementsAre("glUniform1f"));

    Request(SwitchOffRequest(program));
    SetUniform();
    EXPECT_THAT(SetUniform(), ElementsAre(LocationIn(program)));
    EXPECT_EQ(driver.Calls().size(), 1U);
}

TEST_F(ProgramRequest, SettersAreOnlyForwardedWithoutTheSwitch)
{
    const ScopedVariable off("DEBUG_EGL_PROFILER_PROGOVERRIDES", "0");
    Start();
    Request(InstallRequest(program, kGood));
    EXPECT_THAT(SetUniform(), ElementsAre(LocationIn(program)));
}

TEST_F(ProgramRequest, ASkippedLinkStillReleasesTheOverride)
{
    Start();
    Request(InstallRequest(program, kGood));
    Override(kTokenSkipGlesCalls);
    EXPECT_THAT(SetUniform(), IsEmpty());
    driver.Call<Entry::glLinkProgram>(program);
    EXPECT_EQ(driver.Count(Entry::glLinkProgram), 0U);
    EXPECT_EQ(host->TakeAll(kTokenOverrideReleased).size(), 1U);
}

TEST_F(ProgramRequest, ANameThatIsGivenOutAgainStandsForItsNewProgram)
{
    Start();
    Request(InstallRequest(program, kGood));
    const GLuint first = programs.Bound();

    // The second replacement gets the name of a program that the shim has seen in use.
    const GLuint shortLived = programs.Create();
    driver.Call<Entry::glUseProgram>(shortLived);
    driver.Call<Entry::glUseProgram>(program);
    driver.Call<Entry::glDeleteProgram>(shortLived);
    Request(InstallRequest(program, kGood));
    ASSERT_EQ(programs.Bound(), shortLived);
    EXPECT_EQ(SetUniform().back(), LocationIn(shortLived));

    // The application gets the name of the first replacement.
    ASSERT_EQ(programs.Create(), first);
    driver.Call<Entry::glUseProgram>(first);
    EXPECT_THAT(SetUniform(), testing::SizeIs(1));
    EXPECT_EQ(programs.Bound(), first);
    EXPECT_EQ(programs.Errors(), 0U);
}

TEST_F(ProgramRequest, AShaderDescriptionIsPaddedAndNeverLongerThanItsRoom)
{
    driver.On<Entry::kDrvShaderInfo>([call = 0](GLuint, GLuint, uint32_t, uint32_t, void*) mutable {
        return std::array{5, 4000, -1}.at(call++);
    });
    Start();
    host->Command(kTokenCompileCheck, 0, CheckRequest(1, {"v", "", "", "g", "", "e"}));
    driver.Swap();

    const Token answer = host->Take(kTokenInfoLog);
    const auto reply = answer.As<CompileCheckReply>();
    EXPECT_EQ(reply.vertexLength, 8U);
    EXPECT_EQ(reply.geometryLength, 128U);
    EXPECT_EQ(answer.payload.size(), sizeof(reply) + 8 + 128 + reply.textLength);
}

}  // namespace
}  // namespace ZyvTest
