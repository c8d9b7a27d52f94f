#pragma once

#include "host/scope/ChunkRecords.h"

#include <cstdint>
#include <map>

namespace KVR
{

// Gives surfaces their drawcall results by draw id. Ids count from the start of a frame, so nothing is matched until
// the stream has shown a frame boundary, followed by a draw call whose id is low enough to be among the first.
class DrawIdMatcher
{
public:
    explicit DrawIdMatcher(bool keepsResults) : m_keepsResults(keepsResults) {}

    void OnFrameBoundary();
    void OnDrawcallRecorded(uint32_t drawId);

    // From here on every draw id stands for a new draw call.
    void ForgetKeptResults() { m_kept.clear(); }

    // `surface` is the current one. Its results are in the order of their draw ids.
    void Match(ChunkRecords& records, TraceSurface& surface);

private:
    using ResultsByDrawId = std::map<uint64_t, TraceDrawcallResult>;

    enum class State
    {
        AwaitsFrameBoundary,
        AwaitsFirstDrawcall,
        Matches,
    };

    TraceDrawcallResult& ResultFor(const TraceDrawcall& drawcall, ResultsByDrawId& fresh);
    void MatchDrawcall(const TraceDrawcall& drawcall, ResultsByDrawId& fresh);

    const bool m_keepsResults;
    State m_state = State::AwaitsFrameBoundary;

    // Copies of the frame's results so far. They absorb what their draw calls do in later surfaces.
    ResultsByDrawId m_kept;
};

}  // namespace KVR
