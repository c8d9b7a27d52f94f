#include "tests/support/ChildProcess.h"

#include <gmock/gmock.h>

namespace ZyvTest
{
namespace
{

// A copy of the driver, with the stand-in where the shim belongs.
class ShimLoader : public testing::Test
{
protected:
    ShimLoader()
    {
        std::filesystem::copy(ZYV_DRIVER_DIR, m_driver,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks);
        std::filesystem::copy(ZYV_STAND_IN_SHIM, m_shim);
    }

    std::string Run(const std::string& ending, std::vector<std::string> variables) const
    {
        variables.push_back("LD_LIBRARY_PATH=" + m_driver.string());
        ChildProcess program({ZYV_LOADING_PROGRAM, ending}, variables);
        EXPECT_EQ(program.Wait(), 0) << program.Output();
        return program.Output();
    }

    // Must stay the first member: the two paths below are built from it while members are
    // initialised in order.
    TemporaryFolder m_folder;
    std::filesystem::path m_driver = m_folder.Path() / "driver";
    std::filesystem::path m_shim = m_folder.Path() / "libZyvProfiler.so";
};

TEST_F(ShimLoader, ShutsTheShimDownOnlyWhenNobodyCanBeInside)
{
    const std::string call = "update 100e, wrapper 100e, ";
    // With exit-inside the process ends within the replaced eglWaitGL, which prints nothing, so
    // "update 101d, " is the last text. With call-late the wrapper still runs after the shutdown,
    // but without an update before it.
    const std::pair<std::string, std::string> endings[] = {
        {"return", "shutdown"}, {"thread-ended", call + "shutdown"}, {"thread-stays", call},
        {"fork", "shutdown"},   {"exit-inside", "update 101d, "},    {"call-late", "shutdownwrapper 100e, "},
    };
    for (const auto& [ending, expected] : endings)
        EXPECT_EQ(Run(ending, {"ZYV_DRIVER_LEVEL=3"}), "initialize 3, " + call + expected) << ending;
}

TEST_F(ShimLoader, TheProgramRunsOnWithoutAShim)
{
    EXPECT_EQ(Run("return", {}), "");
    EXPECT_EQ(Run("return", {"ZYV_DRIVER_LEVEL=2", "STAND_IN_REFUSES=1"}), "initialize 2, ");
    EXPECT_THAT(Run("return", {"ZYV_DRIVER_LEVEL=2x"}),
                testing::StartsWith("velmar: ZYV_DRIVER_LEVEL is not a number"));
    std::filesystem::remove(m_shim);
    EXPECT_THAT(Run("return", {"ZYV_DRIVER_LEVEL=2"}), testing::HasSubstr(m_shim.filename()));
}

TEST_F(ShimLoader, TheSystemsLibrariesDoNotTakeOverTheNamesOfTheLinks)
{
    EXPECT_EQ(Run("names", {}), "");
}

}  // namespace
}  // namespace ZyvTest
