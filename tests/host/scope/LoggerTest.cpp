/*
 * Exercises the process-wide logger through recorders, and the naming of threads through what the
 * kernel reports. The logger is shared by the tests and they do not restore it, so the one that
 * expects the initial sink has to run before those that clear the sinks.
 */
#include "host/scope/Logger.h"
#include "host/scope/ThreadName.h"
#include "tests/host/scope/LogRecorder.h"
#include "tests/support/Environment.h"

#include <gmock/gmock.h>

namespace
{

using namespace CoreUtils;
using testing::ElementsAre;
using ZyvTest::LogRecorder;

void LogEveryLevel()
{
    LogDebug("Tag", "debug %d", 0);
    LogInfo("Tag", "info %d", 1);
    LogWarning("Tag", "warning %d", 2);
    LogError("Tag", "error %d", 3);
}

TEST(Logger, StartsWithTheSystemLogFromInfoUp)
{
    testing::internal::CaptureStderr();
    LogEveryLevel();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "I/KVR: Tag: info 1\nW/KVR: Tag: warning 2\nE/KVR: Tag: error 3\n");
}

TEST(Logger, EachSinkTakesItsOwnLevelsUntilCleared)
{
    const auto warnings = LogRecorder::Install(LogLevel::Warning);
    const auto all = std::make_shared<LogRecorder>(LogLevel::Debug);
    Logger::GetInstance().AddSink(all);
    LogEveryLevel();
    Logger::GetInstance().ClearSinks();
    LogEveryLevel();

    EXPECT_THAT(warnings->Lines(), ElementsAre("Tag: warning 2", "Tag: error 3"));
    EXPECT_EQ(all->Lines().size(), 4u);
}

TEST(Logger, CopesWithNoTagNoFormatAndALongMessage)
{
    const auto log = LogRecorder::Install();
    Logger& logger = Logger::GetInstance();
    logger.Log(LogLevel::Info, nullptr, "first");
    logger.name = "Renamed";
    // The recorded line holds 1023 of the 2000 characters. With no tag, the logger's current name
    // takes its place.
    logger.Log(LogLevel::Info, nullptr, "%s", std::string(2000, 'x').c_str());
    // Being volatile, the pointer hides its null from the compiler, which might otherwise object
    // to the format. The call adds no line, so two are expected from three calls.
    const char* volatile noFormat = nullptr;
    logger.Log(LogLevel::Info, "Tag", noFormat, 0);

    EXPECT_THAT(log->Lines(), ElementsAre("KVRCore: first", "Renamed: " + std::string(1023, 'x')));
}

TEST(Logger, ASinkMayLogOnceItIsAdded)
{
    // The greeting has to reach the greeter itself, so the sink must already be listed when
    // OnAdded runs, and the nested log call must not deadlock.
    struct Greeter : LogRecorder
    {
        using LogRecorder::LogRecorder;
        void OnAdded() override { LogDebug("Greeter", "hello"); }
    };
    const auto greeter = std::make_shared<Greeter>(LogLevel::Debug);
    Logger::GetInstance().AddSink(greeter);
    EXPECT_THAT(greeter->Lines(), ElementsAre("Greeter: hello"));
}

TEST(ThreadName, NamesTheGivenThreadOrTheCaller)
{
    const auto ownName = [] { return ZyvTest::ReadText("/proc/thread-self/comm"); };
    std::mutex gate;
    // Held until both names are set, or the other thread could read its name too early.
    std::unique_lock closed(gate);
    std::string otherName;
    std::thread other([&] {
        const std::lock_guard opened(gate);
        otherName = ownName();
    });
    EXPECT_EQ(SetThreadName(&other, "kpdp/poll"), 0);
    EXPECT_EQ(SetThreadName(nullptr, "kpdp/main"), 0);
    closed.unlock();
    other.join();

    EXPECT_EQ(otherName, "kpdp/poll\n");
    EXPECT_EQ(ownName(), "kpdp/main\n");
}

}  // namespace
