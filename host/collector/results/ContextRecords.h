#pragma once

#include <ZyvProfiler/ResultKeys.h>

#include <algorithm>
#include <vector>

namespace ZyvProfiler
{

// Finds a context's record, or appends one that is zero but for its pid and id. Two processes may well have the
// same context handle, so both must match.
template <typename Record>
Record& FindOrAddContext(std::vector<Record>& records, const UniqueContextKey& key)
{
    const auto found = std::find_if(records.begin(), records.end(), [&key](const Record& record) {
        return UniqueContextKey(record.pid, record.contextID) == key;
    });
    if (found != records.end())
        return *found;
    Record& added = records.emplace_back();
    std::tie(added.pid, added.contextID) = key;
    return added;
}

// Gives the vector to the map, and returns where its elements are from now on.
template <typename Map>
auto* Adopt(Map& map, const typename Map::key_type& key, typename Map::mapped_type elements)
{
    return map.insert_or_assign(key, std::move(elements)).first->second.data();
}

}  // namespace ZyvProfiler
