/*
 * Translates uniform locations and block indices of the application's program into those of its
 * replacement. The maps are plain runs of pairs, searched from start to end, so their order does
 * not matter. The two counterpart functions take the record's mutex and return the place together
 * with the replacement's name; the functions beneath them expect the mutex to be held.
 */
#include "shim/runtime/overrides/ProgramOverrideRecord.h"

namespace ZyvShim
{

namespace
{

// `map` gives the place in the replacement, or nothing.
template <typename Place, typename Map>
std::optional<Counterpart<Place>> FindCounterpart(const ProgramOverrideRecord& record, Map map)
{
    // Tested before the lock, so that a call on a program without an active override does not wait
    // for the mutex.
    if (!record.active)
        return std::nullopt;
    const std::lock_guard lock(record.mutex);
    const std::optional<Place> place = map(record);
    if (!place)
        return std::nullopt;
    // The name is read under the same lock as the map, so the place belongs to this replacement
    // and not to a newer one.
    return Counterpart<Place>{record.replacement, *place};
}

}  // namespace

// The pair nearest below gives the location, and the nearest above ends the uniform: each uniform that the
// replacement shares has a pair that closes it.
UniformPlace PlaceUniform(const ProgramOverrideRecord& record, GLint location)
{
    // As -1 is the starting point, a location of -1 matches no pair and gives no place.
    LocationPair nearest = {kNoLocation, kNoLocation};
    std::optional<GLint> end;
    ZyvStream::ByteReader pairs(record.uniformMap.Unread());
    while (const std::optional<LocationPair> pair = pairs.Read<LocationPair>())
    {
        if (pair->original > nearest.original && pair->original <= location)
            nearest = *pair;
        else if (pair->original > location && (!end || pair->original < *end))
            end = pair->original;
    }

    // With the pairs 4 to 10 and 8 to -1, location 6 gives 10 + 6 - 4 = 12 with 8 - 6 = 2
    // elements, and location 9 gives nothing, because its nearest pair has no replacement. The sum
    // is taken in 64 bits so that it cannot overflow before it is compared.
    const int64_t mapped = int64_t{nearest.replacement} + location - nearest.original;
    if (nearest.replacement == kNoLocation || mapped > INT32_MAX)
        return {};
    return {static_cast<GLint>(mapped), end ? *end - location : INT32_MAX};
}

GLint MapUniformLocation(const ProgramOverrideRecord& record, GLint location)
{
    return PlaceUniform(record, location).location;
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

std::optional<Counterpart<UniformPlace>> UniformCounterpart(const ProgramOverrideRecord& record, GLint location)
{
    return FindCounterpart<UniformPlace>(record,
                                         [&](const ProgramOverrideRecord& mapped) -> std::optional<UniformPlace> {
                                             const UniformPlace place = PlaceUniform(mapped, location);
                                             // FindCounterpart takes any value for a hit, so a
                                             // missing location has to become an empty optional.
                                             return place.location != kNoLocation ? std::optional(place) : std::nullopt;
                                         });
}

std::optional<Counterpart<GLuint>> BlockCounterpart(const ProgramOverrideRecord& record, GLuint blockIndex)
{
    return FindCounterpart<GLuint>(record, [&](const ProgramOverrideRecord& mapped) -> std::optional<GLuint> {
        const GLuint index = MapUniformBlockIndex(mapped, blockIndex);
        return index != GL_INVALID_INDEX ? std::optional(index) : std::nullopt;
    });
}

}  // namespace ZyvShim
