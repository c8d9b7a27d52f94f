#include "host/scope/GpuGeneration.h"

#include <charconv>

namespace
{

struct ModelRange
{
    int32_t firstModel;
    uint32_t generation;
};

// Highest first. Generation 5 is the 700s alone: the models above count as generation 4.
constexpr ModelRange kModelRanges[] = {{800, 4}, {700, 5}, {600, 4}, {500, 3}, {400, 2}, {300, 1}};

int32_t ModelNumber(std::string_view renderer)
{
    constexpr std::string_view kFamily = "Velmar (TM) ";
    if (!renderer.starts_with(kFamily))
        return 0;
    const char* const end = renderer.data() + renderer.size();
    int32_t model = 0;
    const std::from_chars_result result = std::from_chars(renderer.data() + kFamily.size(), end, model);
    return result.ec == std::errc() && result.ptr == end ? model : 0;
}

}  // namespace

uint32_t GpuGenerationFromRenderer(std::string_view renderer)
{
    const int32_t model = ModelNumber(renderer);
    for (const ModelRange& range : kModelRanges)
    {
        if (model >= range.firstModel)
            return range.generation;
    }
    return 0;
}
