/*
 * Pairs the uniforms and uniform blocks of two linked programs by name, and uses the pairs in two
 * ways. CopyUniforms reads each value and block binding from the original and sets it in the
 * replacement. RemapOverrideLocations writes the pairs down as maps from the original's locations
 * and block indices to the replacement's, then swaps them into the record under its mutex. Both go
 * through ForEachUniform and ForEachBlock, whose visitors get a pair even where the replacement
 * has no counterpart, so each visitor decides what a missing one means.
 */
#include "shim/runtime/overrides/ReplacementUniforms.h"

#include "shim/runtime/overrides/PausedTransformFeedback.h"
#include "shim/runtime/overrides/ProgramQueries.h"
#include "shim/runtime/overrides/UniformShape.h"
#include "shim/runtime/utils/Immortal.h"

#include <ZyvProfiler/OsUtils.h>

namespace ZyvShim
{

using ZyvStream::BytesOf;

namespace
{

constexpr std::string_view kFirstElement = "[0]";
// Room for the largest GLint index in brackets, 12 characters, and the terminator, which sizeof
// counts: 13 in all.
constexpr size_t kElementSuffixSize = sizeof("[2147483647]");

struct ActiveUniform
{
    const GLchar* name = nullptr;
    GLint location = kNoLocation;
    GLint arraySize = 0;
    GLenum type = GL_NONE;
};

// The uniform of the same name, cut to the elements that both have. One that the application's setters would
// not fit counts as missing.
ActiveUniform FindNamesake(const ActiveUniform& uniform, GLuint replacement)
{
    GLuint index = GL_INVALID_INDEX;
    CallDriver<Entry::glGetUniformIndices>(replacement, 1, &uniform.name, &index);
    // The empty result has an array size of 0, by which AreBothSettable turns it down.
    if (index == GL_INVALID_INDEX)
        return {};

    const GLenum type = Query<Entry::glGetActiveUniformsiv>(replacement, 1, &index, GL_UNIFORM_TYPE);
    const GLint arraySize = Query<Entry::glGetActiveUniformsiv>(replacement, 1, &index, GL_UNIFORM_SIZE);
    if (ShapeOfUniform(type) != ShapeOfUniform(uniform.type))
        return {};
    // With 4 elements in the original and 2 in the replacement the namesake has 2, so later steps
    // neither set nor map past the end of either array.
    return {uniform.name, CallDriver<Entry::glGetUniformLocation>(replacement, uniform.name),
            std::min(arraySize, uniform.arraySize), type};
}

// Calls `visit(uniform, namesake)` for each active uniform. False when out of memory.
template <typename Visit>
bool ForEachUniform(GLuint program, GLuint replacement, Visit visit)
{
    static Immortal<ShimByteBuffer> scratch;
    // One buffer holds the names in turn, so a visitor must be done with `uniform.name` when it
    // returns.
    const NameBuffer name(scratch.value, program, GL_ACTIVE_UNIFORM_MAX_LENGTH);
    if (name.text == nullptr)
        return false;
    for (GLuint index = 0, count = ProgramCount(program, GL_ACTIVE_UNIFORMS); index < count; ++index)
    {
        ActiveUniform uniform = {.name = name.text};
        CallDriver<Entry::glGetActiveUniform>(program, index, name.size, nullptr, &uniform.arraySize, &uniform.type,
                                              name.text);
        uniform.location = CallDriver<Entry::glGetUniformLocation>(program, uniform.name);
        visit(uniform, FindNamesake(uniform, replacement));
    }
    return true;
}

// Calls `visit(BlockIndexPair)` for each active uniform block. False when out of memory.
template <typename Visit>
bool ForEachBlock(GLuint program, GLuint replacement, Visit visit)
{
    static Immortal<ShimByteBuffer> scratch;
    const NameBuffer name(scratch.value, program, GL_ACTIVE_UNIFORM_BLOCK_MAX_NAME_LENGTH);
    if (name.text == nullptr)
        return false;
    for (GLuint index = 0, count = ProgramCount(program, GL_ACTIVE_UNIFORM_BLOCKS); index < count; ++index)
    {
        CallDriver<Entry::glGetActiveUniformBlockName>(program, index, name.size, nullptr, name.text);
        visit(BlockIndexPair{index, CallDriver<Entry::glGetUniformBlockIndex>(replacement, name.text)});
    }
    return true;
}

bool AreBothSettable(const ActiveUniform& uniform, const ActiveUniform& namesake)
{
    // Members of uniform blocks are active uniforms as well, but GL gives them location -1; their
    // values live in buffers, so there is nothing to copy here.
    return uniform.location >= 0 && namesake.location >= 0 && namesake.arraySize > 0;
}

GLint ElementLocation(GLuint program, const ActiveUniform& uniform, GLint element)
{
    if (element == 0)
        return uniform.location;

    std::string_view arrayName = uniform.name;
    // GL reports an array under the name of its first element. For element 3 of "lights[0]" the
    // suffix is cut off and "[3]" put on, which gives "lights[3]".
    if (arrayName.ends_with(kFirstElement))
        arrayName.remove_suffix(kFirstElement.size());

    // A buffer of its own, as `uniform.name` lies in the one of ForEachUniform and is needed again
    // for the next element.
    static Immortal<ShimByteBuffer> scratch;
    auto* const name = scratch.value.Refill<GLchar>(arrayName.size() + kElementSuffixSize);
    if (name == nullptr)
        return kNoLocation;
    VexoOsUtils::Snprintf(std::ranges::copy(arrayName, name).out, kElementSuffixSize, "[%i]", element);
    return CallDriver<Entry::glGetUniformLocation>(program, name);
}

// All elements, valid until the next call. Null for a uniform without a shape, and when out of memory.
const void* ReadUniformValue(GLuint program, const ActiveUniform& uniform)
{
    static Immortal<ShimByteBuffer> scratch;
    const std::optional<UniformShape> shape = ShapeOfUniform(uniform.type);
    if (!shape)
        return nullptr;
    auto* const words = scratch.value.Refill<uint32_t>(shape->Words() * uniform.arraySize);
    for (GLint element = 0; words != nullptr && element < uniform.arraySize; ++element)
    {
        // Each element is asked for its own location. Its words go to a fixed place: with a shape
        // of 4 words, element 2 begins at word 8.
        if (const GLint location = ElementLocation(program, uniform, element); location != kNoLocation)
            GetUniformElement(*shape, program, location, words + shape->Words() * element);
    }
    return words;
}

bool CopyValues(GLuint program, GLuint replacement)
{
    // GL refuses to change the current program while transform feedback is active and not paused,
    // so this has to outlive both glUseProgram calls.
    const PausedTransformFeedback paused;
    const GLuint bound = BoundProgram();
    // SetUniformValue names no program and so reaches the current one, which must be the
    // replacement.
    CallDriver<Entry::glUseProgram>(replacement);
    const bool copied =
        ForEachUniform(program, replacement, [&](const ActiveUniform& uniform, const ActiveUniform& namesake) {
            if (!AreBothSettable(uniform, namesake))
                return;
            if (const void* const value = ReadUniformValue(program, uniform))
                SetUniformValue(uniform.type, namesake.location, namesake.arraySize, value);
        });
    CallDriver<Entry::glUseProgram>(bound);
    return copied;
}

bool CopyBlockBindings(GLuint program, GLuint replacement)
{
    return ForEachBlock(program, replacement, [&](BlockIndexPair block) {
        if (block.replacement == GL_INVALID_INDEX)
            return;
        // Bindings are read and set by program name, so nothing has to be bound for this.
        const GLuint binding =
            Query<Entry::glGetActiveUniformBlockiv>(program, block.original, GL_UNIFORM_BLOCK_BINDING);
        CallDriver<Entry::glUniformBlockBinding>(replacement, block.replacement, binding);
    });
}

// A pair for each uniform, then one that closes each: the locations past its last shared element lead nowhere,
// and not to whatever follows it in the replacement. Where another uniform begins there, its earlier pair wins.
void BuildUniformMap(GLuint program, GLuint replacement, ShimByteBuffer& map)
{
    static Immortal<ShimByteBuffer> scratch;
    ShimByteBuffer& closers = scratch.value;
    closers.Clear();
    map.Clear();
    ForEachUniform(program, replacement, [&](const ActiveUniform& uniform, const ActiveUniform& namesake) {
        // Added for a missing namesake too: the application's location then leads to kNoLocation.
        map.Append(BytesOf(LocationPair{uniform.location, namesake.location}));
        // A uniform of 4 elements at location 5, with 2 of them shared, gets its closer at 7. The
        // size is compared with what is left up to INT32_MAX because the sum itself could
        // overflow; the location is known not to be negative by then.
        if (AreBothSettable(uniform, namesake) && namesake.arraySize <= INT32_MAX - uniform.location)
            closers.Append(BytesOf(LocationPair{uniform.location + namesake.arraySize, kNoLocation}));
    });
    // The closers wait in a buffer of their own so that they come after the pairs of all uniforms.
    map.Append(closers.Unread());
}

void BuildBlockMap(GLuint program, GLuint replacement, ShimByteBuffer& map)
{
    map.Clear();
    ForEachBlock(program, replacement, [&](BlockIndexPair block) { map.Append(BytesOf(block)); });
}

}  // namespace

bool CopyUniforms(GLuint program, GLuint replacement)
{
    return CopyValues(program, replacement) && CopyBlockBindings(program, replacement);
}

void RemapOverrideLocations(ProgramOverrideRecord& record, GLuint replacement)
{
    // Built aside, because other threads go on using the old maps meanwhile.
    static Immortal<ShimByteBuffer> uniformMap;
    static Immortal<ShimByteBuffer> blockMap;
    BuildUniformMap(record.program, replacement, uniformMap.value);
    BuildBlockMap(record.program, replacement, blockMap.value);

    // The maps and the name change under one lock, so that whoever holds the mutex never sees the
    // new program with old locations. The swap leaves the old maps in the static buffers, which
    // the next build clears.
    const std::lock_guard lock(record.mutex);
    std::swap(record.uniformMap, uniformMap.value);
    std::swap(record.blockMap, blockMap.value);
    record.replacement = replacement;
}

}  // namespace ZyvShim
