// scripts/profile --perfetto
#include "tests/host/renderstages/RenderStageEvents.h"

#include <gmock/gmock.h>

#include <csignal>

namespace ZyvTest
{
namespace
{

using testing::HasSubstr;
using testing::Not;

class ProfileToPerfetto : public TracingServiceTest
{
protected:
    static ChildProcess Profile(const std::string& file, std::vector<std::string> command)
    {
        command.insert(command.begin(), {ZYV_SOURCE_DIR "/scripts/profile", "--perfetto", file});
        return ChildProcess(command, {"ZYV_BUILD_DIR=" ZYV_BINARY_DIR});
    }

    TemporaryFolder m_folder;
    const std::string m_file = m_folder.Path() / "a trace";
};

TEST_F(ProfileToPerfetto, LeavesAWholeTraceWhenInterrupted)
{
    ChildProcess script = Profile(m_file, {ZYV_SCENE, "--frames", "0", "--size", "64x48"});
    ASSERT_TRUE(WaitFor([&] { return !RecordedTrace(m_file).Packets().empty(); }, kRenderDeadline)) << script.Output();
    script.Signal(SIGTERM);
    ASSERT_EQ(script.Wait(), 0) << script.Output();

    const RecordedTrace trace(m_file);
    trace.ExpectNoProtocolErrors();
    const std::vector<RenderStage> stages = RenderStagesOf(trace);
    const auto surfaces = std::count_if(stages.begin(), stages.end(), std::mem_fn(&RenderStage::IsSurface));
    EXPECT_THAT(script.Output(), HasSubstr("Recorded " + std::to_string(surfaces) + " surfaces"));
    // The library's log, which tells of what a workstation lacks, is left out as when the stages are printed.
    EXPECT_THAT(script.Output(), Not(HasSubstr("Could not read maximum GPU clock")));
}

TEST_F(ProfileToPerfetto, SaysWhyItFails)
{
    const struct
    {
        std::string file;
        const char* program;
        const char* message;
    } cases[] = {
        {m_file, "true", "the trace holds no render stage"},
        {m_file, "false", "the program ended with exit status 1"},
        {m_folder.Path() / "missing" / "trace", "true", "cannot record to"},
        {"", "true", "--perfetto needs the name of a file"},
    };
    for (const auto& c : cases)
    {
        ChildProcess script = Profile(c.file, {c.program});
        EXPECT_EQ(script.Wait(), 1) << c.message;
        EXPECT_THAT(script.Output(), HasSubstr(c.message));
    }
}

}  // namespace
}  // namespace ZyvTest
