// The keys under which a result object stores its vectors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <tuple>

namespace ZyvProfiler
{

// (pid, context id)
using UniqueContextKey = std::tuple<int, uint64_t>;
// (pid, context id, index of the surface or frame)
using UniqueTraceDataKey = std::tuple<int, uint64_t, uint64_t>;
// (pid, context id, frame index, command-buffer index)
using UniqueCommandBufferKey = std::tuple<int, uint64_t, uint64_t, uint64_t>;
// (pid, context id, frames completed before the drawcall was met, its position among the context's drawcalls)
using UniqueDrawcallDataKey = std::tuple<int, uint64_t, uint64_t, uint64_t>;

template <typename Key>
struct KeyHash
{
    size_t operator()(const Key& key) const noexcept
    {
        uint64_t hash = 0;
        std::apply([&hash](auto... elements) { (Mix(hash, static_cast<uint64_t>(elements)), ...); }, key);
        return hash;
    }

private:
    static void Mix(uint64_t& hash, uint64_t element)
    {
        constexpr uint64_t kSalt = 0x1B463AC2;
        hash ^= element + kSalt + (hash << 6) + (hash >> 2);
    }
};

template <typename Key>
struct KeyEqual
{
    bool operator()(const Key& left, const Key& right) const noexcept { return left == right; }
};

using UniqueContextKey_hash = KeyHash<UniqueContextKey>;
using UniqueContextKey_equal = KeyEqual<UniqueContextKey>;
using UniqueTraceDataKey_hash = KeyHash<UniqueTraceDataKey>;
using UniqueTraceDataKey_equal = KeyEqual<UniqueTraceDataKey>;
using UniqueCommandBufferKey_hash = KeyHash<UniqueCommandBufferKey>;
using UniqueCommandBufferKey_equal = KeyEqual<UniqueCommandBufferKey>;
using UniqueDrawcallDataKey_hash = KeyHash<UniqueDrawcallDataKey>;
using UniqueDrawcallDataKey_equal = KeyEqual<UniqueDrawcallDataKey>;

}  // namespace ZyvProfiler
