#include "shim/runtime/overrides/ProgramOverrideRecord.h"

namespace ZyvShim
{

namespace
{

template <typename Place>
std::optional<Counterpart<Place>> FindCounterpart(const ProgramOverrideRecord& record, Place original,
                                                  Place (*map)(const ProgramOverrideRecord&, Place), Place none)
{
    if (!record.active)
        return std::nullopt;
    const std::lock_guard lock(record.mutex);
    const Place place = map(record, original);
    if (place == none)
        return std::nullopt;
    return Counterpart<Place>{record.replacement, place};
}

}  // namespace

GLint MapUniformLocation(const ProgramOverrideRecord& record, GLint location)
{
    LocationPair nearest = {kNoLocation, kNoLocation};
    ZyvStream::ByteReader pairs(record.uniformMap.Unread());
    while (const std::optional<LocationPair> pair = pairs.Read<LocationPair>())
    {
        if (pair->original > nearest.original && pair->original <= location)
            nearest = *pair;
        if (nearest.original == location)
            break;
    }

    const int64_t mapped = int64_t{nearest.replacement} + location - nearest.original;
    return nearest.replacement == kNoLocation || mapped > INT32_MAX ? kNoLocation : static_cast<GLint>(mapped);
}

GLuint MapUniformBlockIndex(const ProgramOverrideRecord& record, GLuint blockIndex)
{
    ZyvStream::ByteReader pairs(record.blockMap.Unread());
    while (const std::optional<BlockIndexPair> pair = pairs.Read<BlockIndexPair>())
    {
        if (pair->original == blockIndex)
            return pair->replacement;
    }
    return GL_INVALID_INDEX;
}

std::optional<Counterpart<GLint>> UniformCounterpart(const ProgramOverrideRecord& record, GLint location)
{
    return FindCounterpart(record, location, MapUniformLocation, kNoLocation);
}

std::optional<Counterpart<GLuint>> BlockCounterpart(const ProgramOverrideRecord& record, GLuint blockIndex)
{
    return FindCounterpart(record, blockIndex, MapUniformBlockIndex, GL_INVALID_INDEX);
}

}  // namespace ZyvShim
