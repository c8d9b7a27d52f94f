/*
 * Checks the host's GPU queries against the fake GL libraries and a device folder made for the
 * test. The GL query is made to fail at each step in turn, and the fake's state is compared
 * afterwards. The clock is read from files with various contents.
 */
#include "host/collector/GPUUtils.h"

#include "host/collector/metrics/MetricAPI.h"
#include "tests/host/collector/FakeGL.h"
#include "tests/host/collector/LogMatchers.h"
#include "tests/support/Environment.h"

#include <fstream>

using namespace ZyvProfiler;
using namespace ZyvTest;
using namespace testing;

namespace
{

TEST(GPUUtils, TheQueryLeavesTheCallersBindingAndNothingElseWhereverItFails)
{
    const struct
    {
        const char* failingCall;
        const char* message;
    } cases[] = {
        {"eglGetDisplay", "GetGPUGlInfo: Failed to create EGLDisplay"},
        {"eglInitialize", "GetGPUGlInfo: Failed to initialize EGL: EGLError(12291)"},
        {"eglCreateContext", "GetGPUGlInfo: Failed to create EGLContext EGLError(12291)"},
        {"eglCreatePbufferSurface", "GetGPUGlInfo: Failed to create EGLSurface EGLError(12291)"},
        {"eglMakeCurrent", "GetGPUGlInfo: Failed to make context current: EGLError(12291)"},
        {"", nullptr},
    };
    ASSERT_TRUE(LoadGLLibraries());
    int context = 0, draw = 0, read = 0;
    for (const auto& c : cases)
    {
        const auto log = LogRecorder::Install();
        // The addresses of three locals stand for the caller's binding. After the query they must
        // be current again and the count of live objects must be back at zero, whether it failed
        // or not. The code 12291 is EGL_BAD_ALLOC, which the fake reports for every error.
        FakeGL() = {c.failingCall, &context, &draw, &read};
        GpuGlInfo info;
        EXPECT_EQ(GetGPUGlInfo(info), c.message == nullptr);
        EXPECT_THAT(FakeGL(), FieldsAre(c.failingCall, &context, &draw, &read, 0));
        if (c.message != nullptr)
            EXPECT_THAT(log->Lines(), HasMessage(c.message));
        else
            EXPECT_THAT(info, FieldsAre("vendor", "", "", "", "Fake GPU", ""));
    }
}

TEST(GPUUtils, TheCatalogueAsksForTheGpuNameOnlyWhileTheLibrariesAreLoaded)
{
    MetricAPI metrics;
    ASSERT_TRUE(LoadGLLibraries());
    metrics.Init(nullptr, "", false);
    EXPECT_EQ(metrics.GpuName(), "Fake GPU");

    UnloadGLLibraries();
    UnloadGLLibraries();
    metrics.Init(nullptr, "", false);
    EXPECT_EQ(metrics.GpuName(), "Unknown");
}

TEST(GPUUtils, TheMaximumClockIsTheLargestFirstNumberOfAWholeLine)
{
    const DeviceRoot device;
    // Without a list of frequencies the answer is 1, not 0.
    EXPECT_EQ(GetMaxGPUClock(), 1U);

    const auto list = device.MakeDirectory("/sys/class/tarn/tarn-3d0") / "gpu_available_frequencies";
    // Only the first number of a line counts, so 900 in "200 900" is passed over. A last line
    // without a line break is ignored: "585" gives 0, and in the last case 7 wins over 900.
    const std::pair<const char*, uint32_t> cases[] = {
        {"585 499 257\n", 585}, {"100\n300 5\n200 900\n", 300}, {"585", 0}, {"x\n\n 7MHz\n900", 7}};
    for (const auto& [text, clock] : cases)
    {
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before it is read.
        std::ofstream(list) << text;
        EXPECT_EQ(GetMaxGPUClock(), clock) << text;
    }
}

}  // namespace
