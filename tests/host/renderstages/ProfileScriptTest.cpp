// scripts/profile --perfetto
#include "tests/host/renderstages/RenderStageEvents.h"

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>

namespace ZyvTest
{
namespace
{

using testing::HasSubstr;
using testing::Not;

class ProfileToPerfetto : public TracingServiceTest
{
protected:
    // `runner` comes first, such as a command that runs the rest as another user.
    static ChildProcess Profile(const std::string& file, std::vector<std::string> command,
                                std::vector<std::string> variables = {}, std::vector<std::string> runner = {})
    {
        // The script leads a process group of its own, as a command typed at a terminal does, and takes SIGINT
        // although tests that run in the background inherit it ignored.
        command.insert(command.begin(), {"env", "--default-signal=INT", "setsid", ZYV_SOURCE_DIR "/scripts/profile",
                                         "--perfetto", file});
        command.insert(command.begin(), runner.begin(), runner.end());
        variables.emplace_back("ZYV_BUILD_DIR=" ZYV_BINARY_DIR);
        return ChildProcess(command, variables);
    }

    TemporaryFolder m_folder;
    const std::string m_file = m_folder.Path() / "a trace";
};

// The number that follows the text in the output, or -1.
int NumberAfter(const std::string& output, const std::string& text)
{
    const size_t at = output.find(text);
    return at == std::string::npos ? -1 : std::atoi(output.c_str() + at + text.size());
}

TEST_F(ProfileToPerfetto, LeavesAWholeTraceWhenInterrupted)
{
    ChildProcess script = Profile(m_file, {ZYV_SCENE, "--frames", "0", "--size", "64x48"});
    ASSERT_TRUE(WaitFor([&] { return !RecordedTrace(m_file).Packets().empty(); }, kRenderDeadline)) << script.Output();
    // Ctrl-C at a terminal reaches the whole process group.
    kill(-script.Pid(), SIGINT);
    ASSERT_EQ(script.Wait(), 0) << script.Output();

    const RecordedTrace trace(m_file);
    trace.ExpectNoProtocolErrors();
    const std::vector<RenderStage> stages = RenderStagesOf(trace);
    const auto surfaces = std::count_if(stages.begin(), stages.end(), std::mem_fn(&RenderStage::IsSurface));
    const std::string output = script.Output();
    // Both passes of every frame that the scene rendered, up to its last.
    EXPECT_EQ(surfaces, 2 * NumberAfter(output, "Rendered ")) << output;
    EXPECT_THAT(output, HasSubstr("Recorded " + std::to_string(surfaces) + " surfaces with their stages. Open " +
                                  m_file + " in the Perfetto viewer."));
    // The library's log, which tells of what a workstation lacks, is left out as when the stages are printed.
    EXPECT_THAT(output, Not(HasSubstr("Could not read maximum GPU clock")));
}

// Run by root as through sudo, where a link would let the trace overwrite a file that the user may not write.
TEST_F(ProfileToPerfetto, ReplacesALinkUnderTheTracesNameAndLeavesItsTargetAsItWas)
{
    constexpr uid_t kTargetOwner = 4242;
    constexpr uid_t kSudoUser = 4243;
    const std::filesystem::path target = m_folder.Path() / "target";
    std::ofstream(target) << "kept";
    // Root in a user namespace of its own, as where a user runs the tests, cannot give files away.
    const bool root = geteuid() == 0 && chown(target.c_str(), kTargetOwner, kTargetOwner) == 0;
    const std::vector<std::string> sudo = {"SUDO_UID=" + std::to_string(kSudoUser),
                                           "SUDO_GID=" + std::to_string(kSudoUser)};

    for (const char* linked : {"target", "missing"})
    {
        SCOPED_TRACE(linked);
        std::filesystem::remove(m_file);
        std::filesystem::create_symlink(linked, m_file);
        ChildProcess script =
            Profile(m_file, {ZYV_SCENE, "--frames", "30", "--size", "32x24"}, root ? sudo : std::vector<std::string>{});
        ASSERT_EQ(script.Wait(kRenderDeadline), 0) << script.Output();

        EXPECT_TRUE(ReadText(target) == "kept") << "the trace went into the link's target";
        EXPECT_FALSE(std::filesystem::exists(m_folder.Path() / "missing"));
        EXPECT_FALSE(std::filesystem::is_symlink(m_file));
        EXPECT_THAT(RenderStagesOf(RecordedTrace(m_file)), Not(testing::IsEmpty()));
        struct stat made = {};
        struct stat kept = {};
        ASSERT_EQ(stat(m_file.c_str(), &made), 0);
        ASSERT_EQ(stat(target.c_str(), &kept), 0);
        EXPECT_EQ(made.st_mode & 0777, 0600);
        if (root)
        {
            EXPECT_EQ(made.st_uid, kSudoUser);
            EXPECT_EQ(kept.st_uid, kTargetOwner);
        }
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.Path()), {}), 2) << "a file left behind";
}

TEST_F(ProfileToPerfetto, SaysWhyItFails)
{
    constexpr uid_t kUser = 4245;  // of no name, which the script then gives as a number
    const std::string folder = m_folder.Path();
    const std::string cannotRecord = "cannot record to '";
    std::ofstream(folder + "/a file") << "kept";
    std::filesystem::create_directory(folder + "/locked");
    chmod((folder + "/locked").c_str(), 0555);
    // Root in a user namespace of its own, as where a user runs the tests, cannot become another user.
    const bool asAnotherUser =
        geteuid() == 0 && chown((folder + "/a file").c_str(), kUser, kUser) == 0 && chmod(folder.c_str(), 0755) == 0;
    const struct
    {
        std::string file;
        const char* program;
        std::string message;
        bool byAnotherUser = false;
    } cases[] = {
        {m_file, "true", "the trace holds no render stage"},
        {m_file, "false", "the program ended with exit status 1"},
        {folder + "/missing/trace", "true",
         cannotRecord + folder + "/missing/trace': there is no folder '" + folder + "/missing'"},
        {folder + "/a file/trace", "true",
         cannotRecord + folder + "/a file/trace': '" + folder + "/a file' is a file, not a folder"},
        {folder, "true", cannotRecord + folder + "': '" + folder + "' is a folder"},
        {folder + "/locked/trace", "true",
         cannotRecord + folder + "/locked/trace': '" + folder + "/locked' may not be written by " +
             std::to_string(kUser),
         true},
        {"", "true", "--perfetto needs the name of a file"},
    };
    for (const auto& c : cases)
    {
        if (c.byAnotherUser && !asAnotherUser)
            continue;
        const std::vector<std::string> runner = {"setpriv", "--reuid=" + std::to_string(kUser),
                                                 "--regid=" + std::to_string(kUser), "--clear-groups"};
        ChildProcess script = Profile(c.file, {c.program}, {}, c.byAnotherUser ? runner : std::vector<std::string>{});
        EXPECT_EQ(script.Wait(), 1) << c.message;
        EXPECT_THAT(script.Output(), HasSubstr(c.message));
    }
    EXPECT_EQ(ReadText(folder + "/a file"), "kept");
}

}  // namespace
}  // namespace ZyvTest
