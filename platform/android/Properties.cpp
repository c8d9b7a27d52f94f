/*
 * Answers property queries from the process environment, afresh on each call. Both getters go
 * through one lookup, which makes an unset variable look like an empty one.
 */
#include "platform/android/Properties.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>

namespace
{

std::string_view Lookup(const char* key)
{
    // For example, "debug.zyv.level" is looked up as "DEBUG_ZYV_LEVEL".
    std::string variable = key;
    for (char& c : variable)
        c = c == '.' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const char* value = std::getenv(variable.c_str());
    return value != nullptr ? value : "";
}

bool IsOneOf(std::string_view value, std::initializer_list<std::string_view> words)
{
    return std::find(words.begin(), words.end(), value) != words.end();
}

}  // namespace

int property_get(const char* key, char* value, const char* defaultValue)
{
    std::string_view text = Lookup(key);
    if (text.empty() && defaultValue != nullptr)
        text = defaultValue;
    // At most 91 characters are copied, and the returned length is that of the cut text.
    // string_view::copy writes no terminator, hence the next line.
    const size_t length = text.copy(value, ZyvPlatform::kPropertyValueSize - 1);
    value[length] = '\0';
    return static_cast<int>(length);
}

int8_t property_get_bool(const char* key, int8_t defaultValue)
{
    // The match is case-sensitive: "TRUE" gives `defaultValue`.
    const std::string_view value = Lookup(key);
    if (IsOneOf(value, {"1", "y", "yes", "on", "true"}))
        return 1;
    if (IsOneOf(value, {"0", "n", "no", "off", "false"}))
        return 0;
    return defaultValue;
}
