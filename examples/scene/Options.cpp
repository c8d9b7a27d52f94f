/*
 * Turns the command line into Options by reading name and value pairs over the defaults. One bad
 * pair rejects the whole line, so a partly filled result never reaches the caller.
 */
#include "examples/scene/Options.h"

#include <charconv>
#include <string_view>

namespace ZyvExample
{

namespace
{

template <typename Number>
bool Parse(std::string_view text, Number& number)
{
    const auto [end, error] = std::from_chars(text.begin(), text.end(), number);
    // The whole text must be consumed: "60" passes, while "60fps", an empty string or a number too
    // large for the type fails.
    return error == std::errc() && end == text.end();
}

bool Parse(std::string_view text, Size& size)
{
    const size_t cross = text.find('x');
    // "1280x720" splits at the first x; "1280x720x2" fails because "720x2" is not a number.
    return cross != std::string_view::npos && Parse(text.substr(0, cross), size.width) &&
           Parse(text.substr(cross + 1), size.height) && size.width > 0 && size.height > 0;
}

bool ParseOption(std::string_view name, std::string_view value, Options& options)
{
    if (name == "--frames")
        return Parse(value, options.frames);
    if (name == "--size")
        return Parse(value, options.size);
    return name == "--fps" && Parse(value, options.framesPerSecond);
}

}  // namespace

std::optional<Options> ParseOptions(std::span<char*> arguments)
{
    Options options;
    for (; !arguments.empty(); arguments = arguments.subspan(2))
    {
        // Tested before the pair check because it takes no value. It drops the options read so far
        // and ignores those that follow.
        if (std::string_view(arguments[0]) == "--help")
            return Options{.help = true};
        if (arguments.size() < 2 || !ParseOption(arguments[0], arguments[1], options))
            return std::nullopt;
    }
    return options;
}

}  // namespace ZyvExample
