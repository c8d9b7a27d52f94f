// Android's system properties. Elsewhere a property is the environment variable of the same name, in
// upper case and with '_' for '.'.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ZyvPlatform
{
// The size of the buffer that property_get fills, terminator included.
inline constexpr size_t kPropertyValueSize = 92;
}  // namespace ZyvPlatform

extern "C"
{
    // Copies the value, or `defaultValue` when the property is unset or empty. Returns its length.
    int property_get(const char* key, char* value, const char* defaultValue);

    // 1 for "1", "y", "yes", "on" and "true"; 0 for "0", "n", "no", "off" and "false"; else `defaultValue`.
    int8_t property_get_bool(const char* key, int8_t defaultValue);
}
