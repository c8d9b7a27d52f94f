// scripts/profile with the example host, as a user meets them.
#include "protocol/Endpoints.h"
#include "tests/support/ChildProcess.h"

#include <gmock/gmock.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>

using namespace ZyvTest;
using namespace testing;

namespace
{

// The first `wrappers` words of the command are run around the script, the rest are its arguments.
ChildProcess Profile(std::vector<std::string> command, const std::string& build = ZYV_BINARY_DIR, size_t wrappers = 0)
{
    // Tests that run in the background inherit an ignored SIGINT, which a script cannot trap. The script leads a
    // process group of its own, as a command typed at a terminal does.
    command.insert(command.begin() + static_cast<std::ptrdiff_t>(wrappers),
                   {"env", "--default-signal=INT", "setsid", ZYV_SOURCE_DIR "/scripts/profile"});
    return ChildProcess(command, {"ZYV_BUILD_DIR=" + build});
}

// A process that nobody has reaped yet is gone too.
bool IsGone(int pid)
{
    const std::string status = ReadText("/proc/" + std::to_string(pid) + "/status");
    return status.empty() || status.find("(zombie)") != std::string::npos;
}

// Waits for the script's output to have a number after the text; 0 when it never does.
int NumberAfter(const ChildProcess& script, const std::string& text)
{
    if (!WaitFor([&] { return script.Output().find(text) != std::string::npos; }))
        return 0;
    const std::string output = script.Output();
    return std::atoi(output.c_str() + output.find(text) + text.size());
}

TEST(ProfileScript, PrintsTheStagesWhenTheProgramEndsOrOnCtrlCAndLeavesNothingBehind)
{
    for (const bool interrupt : {false, true})
    {
        // Through a wrapper that has a second child. The scene's path is an argument, as it may hold spaces.
        ChildProcess script =
            Profile({"sh", "-c", "sleep 600 & echo sleeper $!; \"$0\" --frames 0 --size 32x24; exit", ZYV_SCENE});
        const int sleeper = NumberAfter(script, "sleeper ");
        const int scene = NumberAfter(script, "Tracing zyv_scene (pid ");
        if (sleeper <= 0 || scene <= 0)
        {
            // Killing the script would leave the wrapper's children, and a scene that never stops by itself.
            script.Signal(SIGTERM);
            script.Wait();
            FAIL() << script.Output();
        }

        // Ctrl-C at a terminal reaches the whole process group.
        kill(interrupt ? -script.Pid() : scene, interrupt ? SIGINT : SIGTERM);
        EXPECT_EQ(script.Wait(), 0) << script.Output();
        const std::string output = script.Output();
        EXPECT_THAT(output, AllOf(ContainsRegex("[1-9][0-9]* frames"), ContainsRegex("32x24 Direct +Render +[1-9]"),
                                  HasSubstr("Frame 1 is the frame under way when the trace started"),
                                  Not(HasSubstr("Could not read maximum GPU clock"))));
        // The program's own last lines, then the report.
        EXPECT_LT(output.find("Checksum"), output.find("Context 0x")) << output;
        EXPECT_TRUE(WaitFor([&] { return IsGone(sleeper) && IsGone(scene); }));
    }
}

// The host has a session of its own, so that Ctrl-C reaches it only through the script, once the program has ended.
TEST(ProfileScript, PrintsTheLastLinesOfAProgramThatTakesAWhileToEndBeforeTheReport)
{
    ChildProcess script = Profile({ZYV_BURST_SCENE, "1", "500"});
    ASSERT_GT(NumberAfter(script, "Tracing burst_scene (pid "), 0) << script.Output();

    kill(-script.Pid(), SIGINT);
    EXPECT_EQ(script.Wait(), 0) << script.Output();
    const std::string output = script.Output();
    EXPECT_THAT(output, AllOf(HasSubstr("\nended\n"), HasSubstr("Context 0x")));
    EXPECT_LT(output.find("\nended\n"), output.find("Context 0x")) << output;
}

int ParentOf(int pid)
{
    const std::string status = ReadText("/proc/" + std::to_string(pid) + "/stat");
    const size_t end = status.rfind(") ");
    return end == std::string::npos ? 0 : std::atoi(status.c_str() + end + 4);  // after the state's letter
}

// A build whose host starts a second late, as one does that loses the race for the program to a host that runs
// already.
class LateHostBuild
{
public:
    LateHostBuild()
    {
        namespace fs = std::filesystem;
        fs::create_directory(m_folder.Path() / "bin");
        fs::create_directory_symlink(ZYV_BINARY_DIR "/lib", m_folder.Path() / "lib");
        const fs::path host = m_folder.Path() / "bin/zyv_host";
        std::ofstream(host) << "#!/bin/sh\nsleep 1\nexec '" ZYV_BINARY_DIR "/bin/zyv_host' \"$@\"\n";
        fs::permissions(host, fs::perms::owner_all);
    }

    std::string Path() const { return m_folder.Path(); }

private:
    TemporaryFolder m_folder;
};

TEST(ProfileScript, ASecondRunSaysWhichHostHoldsItsProgramAndTracesItOnceThatHostHasEnded)
{
    const LateHostBuild build;
    const std::string kHeld = "another host, zyv_host (pid ";
    for (const bool firstEnds : {false, true})
    {
        SCOPED_TRACE(firstEnds ? "the first run ends" : "the second program ends");
        ChildProcess first = Profile({ZYV_SCENE, "--frames", "0", "--size", "32x24"});
        ASSERT_GT(NumberAfter(first, "Tracing zyv_scene (pid "), 0) << first.Output();

        ChildProcess second =
            Profile({ZYV_SCENE, "--frames", firstEnds ? "0" : "180", "--size", "32x24"}, build.Path());
        const int holder = NumberAfter(second, kHeld);
        EXPECT_EQ(ParentOf(holder), first.Pid()) << second.Output();
        if (firstEnds)
        {
            first.Signal(SIGINT);
            EXPECT_EQ(first.Wait(), 0) << first.Output();
            EXPECT_GT(NumberAfter(second, "Tracing zyv_scene (pid "), 0) << second.Output();
            second.Signal(SIGINT);
            EXPECT_EQ(second.Wait(), 0) << second.Output();
            EXPECT_THAT(second.Output(), ContainsRegex("32x24 Direct +Render +[1-9]"));
        }
        else
        {
            EXPECT_EQ(second.Wait(), 1);
            EXPECT_THAT(second.Output(), HasSubstr("zyv_host: " + kHeld + std::to_string(holder) +
                                                   "), held the program, as a host takes every application"));
            first.Signal(SIGINT);
            EXPECT_EQ(first.Wait(), 0) << first.Output();
        }
    }
}

TEST(ProfileScript, SaysWhyThereIsNothingToPrint)
{
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"no-such-program"}, "cannot start 'no-such-program'"},
        {{"true"}, "never connected"},
        {{"sh", "-c", "exit 3"}, "exit status 3"},
    };
    for (const auto& [command, message] : cases)
    {
        ChildProcess script = Profile(command);
        EXPECT_EQ(script.Wait(), 1);
        EXPECT_THAT(script.Output(), HasSubstr(message));
    }
}

TEST(ProfileScript, SaysWhichProgramHoldsTheShimsPort)
{
    // Past the connections of earlier tests, which linger on the port for a while.
    const int holder = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int reuse = 1;
    setsockopt(holder, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(ZyvStream::kServerPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(holder, 1), 0);

    std::string name = ReadText("/proc/self/comm");
    name.pop_back();
    // Run with a process list of its own, as in a container that shares the network, the host sees the port's
    // socket but not this process.
    const std::vector<std::string> hidden = {"unshare", "--pid", "--fork", "--mount-proc"};
    const struct
    {
        const char* where;
        std::vector<std::string> prefix;
        std::string holder;
    } cases[] = {
        {"beside it", {}, name + " (pid " + std::to_string(getpid()) + ")"},
        {"out of sight", hidden, "a process that this system's process list does not show, as in another container"},
    };
    for (const auto& [where, prefix, holderName] : cases)
    {
        SCOPED_TRACE(where);
        std::vector<std::string> probe = prefix;
        probe.push_back("true");
        if (!prefix.empty() && ChildProcess(probe).Wait() != 0)
        {
            std::cout << "Skipped the case " << where << ": the system gives no process list of its own\n";
            continue;
        }
        std::vector<std::string> command = prefix;
        command.insert(command.end(), {ZYV_SCENE, "--frames", "30", "--size", "32x24"});
        ChildProcess script = Profile(command, ZYV_BINARY_DIR, prefix.size());
        EXPECT_EQ(script.Wait(), 1);
        EXPECT_THAT(script.Output(), HasSubstr("TCP port 20817, on which the program waits for a host, is taken by " +
                                               holderName + "; end that and try again"));
    }
    close(holder);
}

TEST(ProfileScript, NamesNoOtherHostWhereNoProcessButItsOwnHoldsTheProgram)
{
    // Its own connection to a program that never says who it is; and a host's end that no process holds, as that
    // of a host that lets go of the program while this one looks.
    const std::pair<const char*, const char*> cases[] = {
        {"silent", "Accepted a host."},
        {"unheld", "Holds a connection whose host end no process holds."},
    };
    for (const auto& [mode, holds] : cases)
    {
        SCOPED_TRACE(mode);
        ChildProcess script = Profile({ZYV_STAND_IN_SHIM, mode});
        EXPECT_TRUE(WaitFor([&] { return script.Output().find("Still waiting") != std::string::npos; }));
        kill(-script.Pid(), SIGINT);
        EXPECT_EQ(script.Wait(), 1);
        const std::string output = script.Output();
        EXPECT_THAT(output, AllOf(HasSubstr(holds), HasSubstr("zyv_host: the program never connected"),
                                  Not(HasSubstr("another host"))));
        EXPECT_LT(output.find(holds), output.find("Still waiting")) << output;
    }
}

}  // namespace
