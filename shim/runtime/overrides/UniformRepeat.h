// Making a uniform setter of the current program reach both that program and its replacement.
#pragma once

#include "shim/runtime/overrides/ProgramBinding.h"

#include <algorithm>
#include <type_traits>

namespace ZyvShim
{

// True when the cache alone shows that a setter of this program is only to be forwarded.
// Inlined by force, as is the record's test: a call would cost a setter's fast path as much again.
[[gnu::always_inline]] inline bool IsUntouched(const ProgramRecordCache& cache, GLuint program)
{
    const ProgramOverrideRecord* const record = cache.load(std::memory_order_acquire);
    return record != nullptr && record->IsUntouched(program);
}

[[gnu::always_inline]] inline bool IsCurrentProgramUntouched(const ProfilerThreadState& thread)
{
    return IsUntouched(thread.currentProgramRecord, thread.currentProgram);
}

// The record of the program whose uniforms the setters now set, when they need to be repeated; else null.
const ProgramOverrideRecord* FindUniformTarget(ProfilerShimState& state, ProfilerThreadState& thread);

// Calls `set(values...)` with the count of a vector or matrix setter, its first value, cut to `elements`. A
// scalar setter sets one element, and takes no count.
template <typename Set, typename First, typename... Rest>
void SetAtMost(GLint elements, Set set, First first, Rest... rest)
{
    if constexpr ((std::is_pointer_v<Rest> || ...))
        set(std::min<GLsizei>(first, elements), rest...);
    else
        set(first, rest...);
}

// The application's call, with all its arguments but the location, and with no more elements than given.
class UniformSetter
{
public:
    static constexpr GLint kAllElements = INT32_MAX;

    template <typename Set>
    explicit UniformSetter(const Set& set)
        : m_set(&set), m_call([](const void* erased, GLint location, GLint elements) {
              (*static_cast<const Set*>(erased))(location, elements);
          })
    {
    }

    void operator()(GLint location, GLint elements = kAllElements) const { m_call(m_set, location, elements); }

private:
    const void* m_set;
    void (*m_call)(const void*, GLint, GLint);
};

// Sets the uniform in the application's program and in the replacement, and leaves the right one bound.
void SetUniformInBoth(ProfilerShimState& state, ProfilerThreadState& thread, const ProgramOverrideRecord& record,
                      GLint location, UniformSetter set);

}  // namespace ZyvShim
