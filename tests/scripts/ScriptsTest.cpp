// The scripts that a user runs first, on machines that lack one thing or another.
#include "tests/support/ChildProcess.h"

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

using namespace ZyvTest;
using namespace testing;
namespace fs = std::filesystem;

namespace
{

const fs::path kScripts = ZYV_SOURCE_DIR "/scripts";
const fs::path kStubs = ZYV_SOURCE_DIR "/tests/scripts/stubs";
const char* const kTinyLists =
    "cmake_minimum_required(VERSION 3.25)\nproject(Tiny CXX)\nadd_executable(tiny tiny.cpp)\n";

// Gives the folder and all that it holds to the user, links themselves included; false where that is refused.
bool GiveAway(const fs::path& folder, uid_t user)
{
    bool given = lchown(folder.c_str(), user, user) == 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        given = given && lchown(entry.path().c_str(), user, user) == 0;
    return given;
}

std::set<uid_t> OwnersIn(const fs::path& folder)
{
    std::set<uid_t> owners;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    {
        struct stat status = {};
        if (lstat(entry.path().c_str(), &status) == 0)
            owners.insert(status.st_uid);
    }
    return owners;
}

TEST(Scripts, EachAnswersHelpWithItsUsage)
{
    for (const fs::directory_entry& script : fs::directory_iterator(kScripts))
    {
        if (!script.is_regular_file())
            continue;
        const std::string usage = "Usage: scripts/" + script.path().filename().string();
        for (const char* option : {"--help", "-h"})
        {
            ChildProcess run({script.path(), option});
            EXPECT_EQ(run.Wait(), 0) << usage << ' ' << option;
            EXPECT_THAT(run.Output(), StartsWith(usage)) << option;
        }
    }
}

// A copy of the scripts in a project of its own, so that what they fetch lands there, with stand-ins first on the
// PATH for apt-get and for the package database.
class ScriptsOnAFreshMachine : public Test
{
protected:
    ScriptsOnAFreshMachine()
    {
        fs::create_directories(m_project.Path() / "scripts");
        fs::copy(kScripts, m_project.Path() / "scripts", fs::copy_options::recursive);
        fs::create_directories(m_onPath);
    }

    ChildProcess Run(const std::vector<std::string>& command, const std::vector<std::string>& variables = {})
    {
        std::vector<std::string> environment = {
            "STUB_APT_LOG=" + m_aptLog.string(),
            "PATH=" + kStubs.string() + ":" + m_onPath.string() + ":" + std::getenv("PATH")};
        environment.insert(environment.end(), variables.begin(), variables.end());
        return ChildProcess(command, environment);
    }

    ChildProcess GetTracingService(const std::vector<std::string>& variables)
    {
        return Run({Script("get-tracing-service")}, variables);
    }

    std::string Script(const char* name) const { return m_project.Path() / "scripts" / name; }

    // A project of one small program, for the build script to build for real.
    void WriteSmallProject() const
    {
        std::ofstream(m_project.Path() / "CMakePresets.json") << R"({"version": 3, "configurePresets": [
            {"name": "release", "generator": "Ninja", "binaryDir": "${sourceDir}/build/release"}]})";
        std::ofstream(m_project.Path() / "CMakeLists.txt") << kTinyLists;
    }

    // What a fetched or linked program says when run.
    std::string RunTool(const char* name) const
    {
        ChildProcess tool({m_project.Path() / "build/tracing-service/bin" / name, "--query"});
        return tool.Wait() == 0 ? tool.Output() : "";
    }

    // The calls to apt-get that ask for the package list.
    std::vector<std::string> Updates() const
    {
        std::vector<std::string> updates;
        std::istringstream lines(ReadText(m_aptLog));
        for (std::string line; std::getline(lines, line);)
        {
            if (line.ends_with(" update --error-on=any"))
                updates.push_back(line);
        }
        return updates;
    }

    TemporaryFolder m_project;
    const fs::path m_aptLog = m_project.Path() / "apt.log";
    const fs::path m_onPath = m_project.Path() / "on-path";
};

TEST_F(ScriptsOnAFreshMachine, TheTracingServiceIsFetchedFromASignedListThatMayBePastItsDate)
{
    const char* const kExpiryNotice = "past its Valid-Until date (invalid since 53d 15h 7min 5s)";
    const struct
    {
        const char* list;
        size_t updates;
        bool noticed;
    } cases[] = {
        {"fresh", 1, false},
        {"expired", 2, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.list);
        fs::remove_all(m_project.Path() / "build");
        fs::remove(m_aptLog);
        ChildProcess script = GetTracingService({std::string("STUB_APT_UPDATE=") + c.list});
        ASSERT_EQ(script.Wait(), 0) << script.Output();
        EXPECT_EQ(script.Output().find(kExpiryNotice) != std::string::npos, c.noticed) << script.Output();
        EXPECT_EQ(RunTool("traced"), "unpacked traced --query\n");
        EXPECT_EQ(RunTool("perfetto"), "unpacked perfetto --query\n");

        // Only the second try lets the date pass, and nothing ever lets an unsigned list pass.
        const std::vector<std::string> updates = Updates();
        ASSERT_EQ(updates.size(), c.updates);
        EXPECT_THAT(updates.front(), Not(HasSubstr("Check-Valid-Until")));
        if (c.updates > 1)
        {
            EXPECT_THAT(updates.back(), HasSubstr("-o Acquire::Check-Valid-Until=false update"));
        }
        const std::string log = ReadText(m_aptLog);
        EXPECT_THAT(log, AllOf(Not(HasSubstr("AllowInsecureRepositories")), Not(HasSubstr("AllowUnauthenticated")),
                               Not(HasSubstr("trusted=")), Not(HasSubstr("allow-unauthenticated"))));
        EXPECT_THAT(log, HasSubstr("deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] "
                                   "http://mirror.invalid/debian/ forky main"));
    }
}

TEST_F(ScriptsOnAFreshMachine, WhenTheTracingServiceCannotBeHadTheyTellWhatToDo)
{
    const char* const kAdvice = "put Perfetto's traced and perfetto there";
    const struct
    {
        std::vector<std::string> variables;
        const char* cause;
    } cases[] = {
        {{"STUB_APT_UPDATE=unsigned"}, "is not signed"},
        {{"STUB_APT_DOWNLOAD=missing"}, "cannot download perfetto"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.cause);
        fs::remove(m_aptLog);
        ChildProcess script = GetTracingService(c.variables);
        EXPECT_EQ(script.Wait(), 1);
        EXPECT_THAT(script.Output(), AllOf(HasSubstr(c.cause), HasSubstr(kAdvice)));
        EXPECT_THAT(Updates(), SizeIs(1));
        EXPECT_FALSE(fs::exists(m_project.Path() / "build/tracing-service/bin"));
    }

    // As it advises.
    for (const char* tool : {"traced", "perfetto"})
    {
        const fs::path path = m_onPath / tool;
        std::ofstream(path) << "#!/bin/sh\necho \"on the PATH $*\"\n";
        fs::permissions(path, fs::perms::owner_all);
    }
    fs::remove(m_aptLog);
    ChildProcess script = GetTracingService({"STUB_APT_UPDATE=unsigned"});
    EXPECT_EQ(script.Wait(), 0) << script.Output();
    EXPECT_EQ(RunTool("traced"), "on the PATH --query\n");
    EXPECT_FALSE(fs::exists(m_aptLog));
}

TEST_F(ScriptsOnAFreshMachine, TheChecksAnswerHelpWithoutRunning)
{
    // Were they to run, their first step would say so and fail.
    fs::create_directories(m_project.Path() / ".ci");
    fs::copy_file(ZYV_SOURCE_DIR "/.ci/run", m_project.Path() / ".ci/run");
    std::ofstream(Script("get-tracing-service"), std::ios::trunc) << "#!/bin/sh\necho the checks began\nexit 1\n";
    for (const char* option : {"--help", "-h"})
    {
        ChildProcess run({m_project.Path() / ".ci/run", option});
        EXPECT_EQ(run.Wait(), 0) << option;
        EXPECT_THAT(run.Output(), AllOf(StartsWith("Usage: .ci/run"), Not(HasSubstr("the checks began")))) << option;
    }
}

TEST_F(ScriptsOnAFreshMachine, AStepSaysOneLineAndShowsItsOutputOnlyWhenItFails)
{
    const fs::path log = m_project.Path() / "build/logs/common.sh.log";
    const std::string verdict = "common.sh: that failed with exit status 3; all that it printed is in " + log.string();
    const char* const kWithCause = "echo before the cause; echo E: the cause; echo after it";
    const struct
    {
        const char* output;
        bool ci;
        const char* shown;
    } cases[] = {
        {kWithCause, false, "E: the cause\nafter it\n"},
        {kWithCause, true, "before the cause\nE: the cause\nafter it\n"},
        {"echo first; echo last", false, "first\nlast\n"},  // no line names the cause: its end is shown
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.output) + (c.ci ? ", in CI" : ", at a terminal"));
        const std::string steps = "source \"$0\" && step 'Doing well' echo quietly && step 'Doing badly' sh -c '" +
                                  std::string(c.output) + "; exit 3'";
        ChildProcess script =
            Run({"bash", "-c", steps, Script("lib/common.sh")}, {c.ci ? "CI=true" : "CI=", "ZYV_LOG="});
        EXPECT_EQ(script.Wait(), 3);
        // Each step's title once, and what the failing one printed from its first line on.
        EXPECT_EQ(script.Output(), "Doing well\nDoing badly\n" + std::string(c.shown) + verdict + "\n");
        EXPECT_THAT(ReadText(log), AllOf(HasSubstr("Doing well\nquietly\n"), HasSubstr(c.shown)));
    }
}

TEST_F(ScriptsOnAFreshMachine, TheBuildLeavesNothingUndoneWhateverStatusNinjaIsToldToPrint)
{
    const fs::path& project = m_project.Path();
    ChildProcess cores({"nproc"});
    ASSERT_EQ(cores.Wait(), 0);
    // A first build, one after the source has changed, and one after the CMake files have: that one configures again
    // before it counts what there is to build. Each runs as many at a time as CMake is told, or one a core.
    const struct
    {
        const char* source;
        const char* parallelLevel;
        std::string atATime;
    } cases[] = {
        {"int main() {}\n", "", cores.Output().substr(0, cores.Output().find('\n'))},
        {"int main() { return 0; }\n", "1", "1"},
        {"", "3", "3"},
    };
    WriteSmallProject();
    std::ofstream(project / "other.cpp") << "int main() {}\n";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.source);
        if (*c.source != '\0')
            std::ofstream(project / "tiny.cpp") << c.source;
        else
            std::ofstream(project / "CMakeLists.txt") << kTinyLists << "add_executable(other other.cpp)\n";
        ChildProcess build =
            Run({Script("build")},
                {"NINJA_STATUS=%p ", "CI=", std::string("CMAKE_BUILD_PARALLEL_LEVEL=") + c.parallelLevel});
        ASSERT_EQ(build.Wait(), 0) << build.Output();
        EXPECT_THAT(build.Output(),
                    HasSubstr("Building everything in build/release: 2 compiler and linker runs, under a "
                              "minute with " +
                              c.atATime + " at a time\n"));
        ChildProcess plan({"ninja", "-C", project / "build/release", "-n"});
        EXPECT_EQ(plan.Wait(), 0);
        EXPECT_THAT(plan.Output(), HasSubstr("ninja: no work to do."));
    }
}

// Root, as through sudo, in a checkout of a user's, and then that user after a change of source.
TEST_F(ScriptsOnAFreshMachine, ARunAsRootLeavesTheBuildToTheCheckoutsOwnerOrTheNextRunSaysWhatHoldsTheWay)
{
    constexpr uid_t kUser = 4244;  // of no name, as the advice then gives numbers
    const fs::path& project = m_project.Path();
    const fs::path build = project / "build";
    WriteSmallProject();
    std::ofstream(project / "tiny.cpp") << "int main() {}\n";
    // Root in a user namespace of its own, as where a user runs the tests, can give nothing away.
    if (geteuid() != 0 || !GiveAway(project, kUser))
        GTEST_SKIP() << "only root that may give files away can run the scripts as another user";

    ChildProcess asRoot = Run({Script("build")}, {"SUDO_UID=4244", "SUDO_GID=4244", "SUDO_USER=alice", "CI="});
    ASSERT_EQ(asRoot.Wait(), 0) << asRoot.Output();
    EXPECT_THAT(OwnersIn(build), ElementsAre(kUser));

    const auto runAsUser = [&](const char* script) {
        ChildProcess run = Run({"setpriv", "--reuid=4244", "--regid=4244", "--clear-groups", Script(script)}, {"CI="});
        const std::optional<int> status = run.Wait();
        return std::pair(status.value_or(-1), run.Output());
    };
    const auto changeTheSource = [&] { std::ofstream(project / "tiny.cpp", std::ios::app) << "// changed\n"; };
    changeTheSource();
    auto [status, output] = runAsUser("build");
    EXPECT_EQ(status, 0) << output;
    EXPECT_THAT(output, HasSubstr("Building everything in build/release: 2 compiler and linker runs"));

    // As a run as root by an older version of the scripts left it: each script that would write there says so.
    ASSERT_TRUE(GiveAway(build, 0));
    changeTheSource();
    const std::string giveBack = "chown -R 4244:4244 " + build.string();
    for (const char* script : {"build", "get-tracing-service"})
    {
        std::tie(status, output) = runAsUser(script);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(output, std::string(script) + ": '" + build.string() +
                              "' belongs to root, perhaps from a run through sudo, and 4244 may not write there: "
                              "give build/ back with 'sudo " +
                              giveBack + "' and run this again\n");
    }

    // As it advises.
    ChildProcess given({"sh", "-c", giveBack});
    ASSERT_EQ(given.Wait(), 0) << given.Output();
    std::tie(status, output) = runAsUser("build");
    EXPECT_EQ(status, 0) << output;
}

TEST_F(ScriptsOnAFreshMachine, BenchmarksShowTheLibrarysLogOnlyWhenTheyFail)
{
    std::ofstream(Script("build"), std::ios::trunc) << "#!/bin/sh\n";
    const fs::path benchmarks = m_project.Path() / "build/release/bin/benchmarks";
    fs::create_directories(benchmarks);
    for (const auto& [name, status] : {std::pair("met", 0), std::pair("missed", 1)})
    {
        const fs::path path = benchmarks / name;
        std::ofstream(path) << "#!/bin/sh\necho " << name << " figure\necho I/KVR: " << name << " log >&2\necho "
                            << name << " note >&2\nexit " << status << "\n";
        fs::permissions(path, fs::perms::owner_all);
    }

    ChildProcess script = Run({Script("benchmark")});
    EXPECT_EQ(script.Wait(), 1);
    EXPECT_THAT(script.Output(), AllOf(HasSubstr("met figure\n"), HasSubstr("met note\n"), Not(HasSubstr("met log")),
                                       HasSubstr("missed figure\n"), HasSubstr("I/KVR: missed log\nmissed note\n")));
}

TEST_F(ScriptsOnAFreshMachine, IsolationSaysWhenItIsOff)
{
    // Where the system refuses a network namespace.
    const fs::path unshare = m_onPath / "unshare";
    std::ofstream(unshare) << "#!/bin/sh\nexit 1\n";
    fs::permissions(unshare, fs::perms::owner_all);

    ChildProcess script = Run({"bash", "-c", "source \"$0\" && isolated echo ran", Script("lib/common.sh")});
    EXPECT_EQ(script.Wait(), 0);
    EXPECT_THAT(script.Output(),
                AllOf(HasSubstr("Isolation is off"), HasSubstr("shares the machine's network"), EndsWith("ran\n")));
}

}  // namespace
