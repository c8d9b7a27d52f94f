#pragma once

#include "shim/runtime/overrides/ShimByteBuffer.h"

#include <ZyvProfiler/DriverInterface.h>

#include <atomic>
#include <mutex>

namespace ZyvShim
{

inline constexpr GLint kNoLocation = -1;

// Where something is in the application's program, and where in the replacement.
template <typename Place>
struct PlacePair
{
    Place original;
    Place replacement;
};
using LocationPair = PlacePair<GLint>;
using BlockIndexPair = PlacePair<GLuint>;

// One of the application's programs, and what the host has put in its place. Any thread may read the atomics.
struct ProgramOverrideRecord
{
    // For a name other than 0.
    bool IsNamed(GLuint name) const { return program == name || replacement == name; }

    // Whether `name` is the application's program and calls on it need no attention.
    [[gnu::always_inline]] bool IsUntouched(GLuint name) const
    {
        return name != 0 && program == name && !active && formerOwner == nullptr;
    }

    std::atomic<GLuint> program = 0;      // 0 in a record that is free for another program
    std::atomic<GLuint> replacement = 0;  // kept when the override is switched off
    std::atomic<bool> active = false;
    std::atomic<uint32_t> shareGroup = 0;  // of the contexts in which `replacement` exists

    // Set when `program` was a replacement until a newer one took its place: the record that it served.
    // GL keeps it alive wherever it is still bound.
    std::atomic<ProgramOverrideRecord*> formerOwner = nullptr;

    // Guards the maps, and makes `replacement` change together with them. Nothing is called while it is held.
    mutable std::mutex mutex;
    ShimByteBuffer uniformMap;  // of LocationPair
    ShimByteBuffer blockMap;    // of BlockIndexPair
};

// A uniform location in the replacement, and how many locations from there on belong to the same uniform there:
// the most array elements that one setter may reach.
struct UniformPlace
{
    GLint location = kNoLocation;
    GLint elements = 0;
};

// These need the record's mutex. An array's elements are found by their distance from the first.
UniformPlace PlaceUniform(const ProgramOverrideRecord& record, GLint location);
GLint MapUniformLocation(const ProgramOverrideRecord& record, GLint location);
GLuint MapUniformBlockIndex(const ProgramOverrideRecord& record, GLuint blockIndex);

// A replacement, and a uniform location or block index in it.
template <typename Place>
struct Counterpart
{
    GLuint program;
    Place place;
};

// Where a call on the application's program is to be repeated. Nowhere unless the record is active.
std::optional<Counterpart<UniformPlace>> UniformCounterpart(const ProgramOverrideRecord& record, GLint location);
std::optional<Counterpart<GLuint>> BlockCounterpart(const ProgramOverrideRecord& record, GLuint blockIndex);

}  // namespace ZyvShim
