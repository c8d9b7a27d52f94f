// The example scene as a whole program.
#include "tests/support/ChildProcess.h"

#include <gmock/gmock.h>

#include <csignal>

namespace ZyvTest
{
namespace
{

using testing::HasSubstr;

// The checksum of the last frame, and whatever was printed after it.
std::string Picture(const std::string& frames, const std::string& variable)
{
    ChildProcess scene({ZYV_SCENE, "--frames", frames, "--fps", "0", "--size", "96x64"}, {variable});
    EXPECT_EQ(scene.Wait(), 0) << scene.Output();
    const std::string output = scene.Output();
    EXPECT_THAT(output, testing::Not(HasSubstr("velmar:")));
    // Without the word in the output, find returns npos and substr throws, so a missing checksum
    // fails the test and cannot compare as equal.
    return output.substr(output.find("Checksum"));
}

TEST(Scene, RendersTheSamePixelsOnTheSystemTheDriverAndTheShim)
{
    const std::string onSystem = "LD_LIBRARY_PATH=" ZYV_SYSTEM_LIBRARY_DIR;
    const std::string expected = Picture("10", onSystem);
    // One frame more must change the checksum; otherwise the equal checksums below would prove
    // nothing.
    EXPECT_NE(Picture("11", onSystem), expected);
    for (const std::string level : {"", "0", "2", "3"})
        EXPECT_EQ(Picture("10", "ZYV_DRIVER_LEVEL=" + level), expected) << "level " << level;
}

TEST(Scene, EndsInOrderOnASignalAndRefusesBadOptions)
{
    ChildProcess scene({ZYV_SCENE, "--frames", "0"});
    // The signal has to wait until the program reports that it renders, or it could arrive before
    // the program is ready for it.
    ASSERT_TRUE(WaitFor([&] { return scene.Output().find("Rendering on") != std::string::npos; }));
    scene.Signal(SIGTERM);
    EXPECT_EQ(scene.Wait(), 0);
    EXPECT_THAT(scene.Output(), HasSubstr("Checksum"));

    // A width of zero and an option without its value both end with status 2.
    EXPECT_EQ(ChildProcess({ZYV_SCENE, "--size", "0x4"}).Wait(), 2);
    EXPECT_EQ(ChildProcess({ZYV_SCENE, "--frames"}).Wait(), 2);
}

}  // namespace
}  // namespace ZyvTest
