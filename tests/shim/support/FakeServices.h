// Performance monitors and GPU scope sessions for the fake driver.
#pragma once

#include "tests/shim/support/FakeDriver.h"

namespace ZyvTest
{

// One group with a counter of each value type, of which kMaxActiveCounters can be active at once, and a
// fifth counter of a type that the shim does not know.
inline constexpr GLuint kCounterGroup = 3;
inline constexpr GLint kMaxActiveCounters = 4;
enum FakeCounter : GLuint
{
    kU32Counter = 10,
    kU64Counter,
    kFloatCounter,
    kPercentageCounter,
    kStrangeCounter,
};
inline constexpr uint32_t kU32Value = 0xCAFE0001;
inline constexpr uint64_t kU64Value = 0x1122334455667788;
inline constexpr float kFloatValue = 2.5F;
inline constexpr float kPercentageValue = 99.5F;

// `missingBytes` are cut off the end of every result.
void AddFakeMonitors(FakeDriver& driver, size_t missingBytes = 0);

// Every queued buffer is finished at once and holds `contents`.
void AddFakeScope(FakeDriver& driver, const std::vector<uint32_t>& contents);

}  // namespace ZyvTest
