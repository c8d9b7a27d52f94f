#include "tests/shim/overrides/RenderedTest.h"

#include <unistd.h>

namespace ZyvTest
{
namespace
{

using namespace ZyvStream;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

constexpr char kBrokenShader[] = "#version 300 es\nvoid main() { undeclaredThing = 1; }";

struct Answer
{
    bool success = false;
    std::vector<std::string> blocks;  // without their padding
    std::string text;
};

class CompileCheck : public RenderedTest
{
protected:
    Answer Check(const Sources& sources, uint32_t mode = 0)
    {
        Request(kTokenCompileCheck, CheckRequest(++m_requestId, sources, mode));
        const Token token = host.Take(kTokenInfoLog);
        ByteReader reader(token.payload);
        const auto reply = reader.Read<CompileCheckReply>().value();
        EXPECT_EQ(token.header.argument, static_cast<uint32_t>(getpid()));
        EXPECT_EQ(reply.requestId, m_requestId);

        const auto take = [&](uint32_t length) {
            EXPECT_EQ(length % 4, 0U);
            const Bytes bytes = reader.Take(length).value();
            const std::string padded(bytes.begin(), bytes.end());
            return padded.substr(0, padded.find_last_not_of('\0') + 1);
        };
        Answer answer = {reply.success == 1,
                         {take(reply.vertexLength), take(reply.fragmentLength), take(reply.computeLength),
                          take(reply.geometryLength), take(reply.tessControlLength), take(reply.tessEvaluationLength)},
                         take(reply.textLength)};
        EXPECT_TRUE(reader.Rest().empty());
        return answer;
    }

private:
    uint32_t m_requestId = 0;
};

TEST_F(CompileCheck, GoodSourcesAreDescribedAndTheApplicationIsUndisturbed)
{
    UseColorProgram(kRed);
    const Answer answer = Check({kCoveringVertexShader, kUniformColorShader});
    EXPECT_TRUE(answer.success);
    EXPECT_THAT(answer.blocks, ElementsAre(Not(IsEmpty()), Not(IsEmpty()), "", "", "", ""));
    const auto text = [](GLenum name) { return std::string(reinterpret_cast<const char*>(glGetString(name))); };
    EXPECT_EQ(answer.text, text(GL_VENDOR) + " " + text(GL_RENDERER));
    EXPECT_EQ(Render(), kRed);
}

TEST_F(CompileCheck, EachStageThatFailsCarriesTheCompilersOwnLog)
{
    std::string log;
    try
    {
        BuildProgram(kCoveringVertexShader, kBrokenShader);
    }
    catch (const std::runtime_error& error)
    {
        log = error.what();
    }
    ASSERT_THAT(log, HasSubstr("undeclaredThing"));

    const Answer answer = Check({kCoveringVertexShader, kBrokenShader, "", "", "", "#version 320 es\n#error last\n"});
    EXPECT_FALSE(answer.success);
    EXPECT_THAT(answer.blocks, ElementsAre("", log, "", "", "", HasSubstr("last")));
}

TEST_F(CompileCheck, ALoneStageLinksOnlyAsASeparableProgram)
{
    const Answer whole = Check({"", kUniformColorShader});
    EXPECT_FALSE(whole.success);
    EXPECT_THAT(whole.blocks, ElementsAre(HasSubstr("vertex shader"), "", "", "", "", ""));
    EXPECT_TRUE(Check({"", kUniformColorShader}, kSeparableProgram).success);
}

}  // namespace
}  // namespace ZyvTest
