#include "shim/runtime/utils/PropertySwitch.h"

#include "platform/android/Properties.h"

#include <algorithm>
#include <string_view>

namespace ZyvShim
{

namespace
{

// In the order of PropertySwitch.
constexpr const char* kPropertyNames[] = {
    "debug.egl.profiler.progoverrides", "debug.egl.profiler.stddelim",      "debug.egl.profiler.drawcalldelim",
    "debug.egl.profiler.snapshot",      "debug.egl.profiler.gpuscope",      "debug.egl.profiler.rendercall",
    "debug.egl.profiler.periodic",      "debug.egl.profiler.binaryprogram", "debug.egl.profiler.forcewalltime",
    "debug.egl.profiler.dumpscopedata", "debug.egl.profiler.scopetest",     "debug.egl.profiler.scopemode",
    "debug.egl.profiler.scopemetrics",
};
static_assert(std::size(kPropertyNames) == static_cast<size_t>(PropertySwitch::ScopeMetrics) + 1);

constexpr std::string_view kOnWords[] = {"y", "Y", "true", "TRUE", "yes", "YES", "on", "ON", "1"};
constexpr std::string_view kOffWords[] = {"n", "N", "false", "FALSE", "no", "NO", "off", "OFF", "0"};

}  // namespace

std::string GetPropertyText(PropertySwitch property, const char* defaultValue)
{
    char value[ZyvPlatform::kPropertyValueSize];
    property_get(kPropertyNames[static_cast<size_t>(property)], value, defaultValue);
    return value;
}

bool GetPropertySwitch(PropertySwitch property, bool defaultValue)
{
    const std::string value = GetPropertyText(property, "");
    if (std::ranges::count(kOnWords, value) != 0)
        return true;
    if (std::ranges::count(kOffWords, value) != 0)
        return false;
    return defaultValue;
}

}  // namespace ZyvShim
