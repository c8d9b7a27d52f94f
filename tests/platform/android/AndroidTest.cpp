#include "platform/android/Device.h"
#include "platform/android/Log.h"
#include "platform/android/Properties.h"
#include "tests/support/Environment.h"

#include <gtest/gtest.h>

namespace ZyvTest
{
namespace
{

TEST(Android, APropertyIsAVariableCutToThePlatformLimit)
{
    char value[ZyvPlatform::kPropertyValueSize];
    EXPECT_EQ(property_get("zyv.test.0", value, "none"), 4);
    EXPECT_STREQ(value, "none");

    const ScopedVariable variable("ZYV_TEST_0", std::string(200, 'x'));
    EXPECT_EQ(property_get("zyv.test.0", value, "none"), 91);
    EXPECT_EQ(value, std::string(91, 'x'));
}

TEST(Android, ABooleanPropertyFallsBackToItsDefault)
{
    for (const auto& [text, expected] : {std::pair{"true", 1}, {"1", 1}, {"off", 0}, {"TRUE", 7}, {"", 7}})
    {
        const ScopedVariable variable("ZYV_FLAG", text);
        EXPECT_EQ(property_get_bool("zyv.flag", 7), expected) << text;
    }
}

TEST(Android, ALogMessageIsOneLineWithPriorityAndTag)
{
    testing::internal::CaptureStderr();
    __android_log_print(ZyvPlatform::kLogWarn, "Tag", "%d left", 3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "W/Tag: 3 left\n");
}

TEST(Android, DevicePathsMoveUnderTheRoot)
{
    const ScopedVariable root("ZYV_DEVICE_ROOT", "/root");
    EXPECT_EQ(ZyvPlatform::DevicePath("/sdcard/a"), "/root/sdcard/a");
}

}  // namespace
}  // namespace ZyvTest
