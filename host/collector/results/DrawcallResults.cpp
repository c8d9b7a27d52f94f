/*
 * Splits traced drawcalls into frames and, at a poll, lays them out in a result object as linked
 * frames, command buffers, drawcalls and metric values. Add screens the contexts and AddContext
 * begins a frame at each first draw id; MoveInto then has a FrameWriter store the pending frames.
 * A frame can be cut off between two batches of trace data, so a copy of each context's last frame
 * outlives the handover and is delivered again, longer, in place of the shorter one.
 */
#include "host/collector/results/DrawcallResults.h"

#include "host/collector/LogTags.h"
#include "host/collector/results/ContextRecords.h"
#include "host/scope/Logger.h"

#include <algorithm>
#include <cinttypes>
#include <map>

using namespace CoreUtils;

namespace ZyvProfiler
{
namespace
{

constexpr uint64_t kFirstDrawId = 1;

// Edits the frames of one context of a result object.
class FrameWriter
{
public:
    FrameWriter(DrawcallData& out, int pid, uint64_t context)
        : m_out(out), m_pid(pid), m_context(context), m_frames(out.frames[{pid, context}])
    {
        // Counts what the result object already holds, since value keys number a context's
        // drawcalls across all its frames. One command buffer is enough to read, as Append gives a
        // frame exactly one.
        for (const zyvpFrame& frame : m_frames)
            m_drawcallCount += frame.commandBuffers->drawcallCount;
    }

    // Takes the last frame back if it has exactly that many drawcalls.
    void RemoveIncompleteFrame(size_t drawcallCount)
    {
        if (m_frames.empty() || m_frames.back().commandBuffers->drawcallCount != drawcallCount)
            return;
        // The frame and the count must go first, because ValuesKey works from both: only then does
        // it return the keys under which Append stored these values.
        m_frames.pop_back();
        m_drawcallCount -= drawcallCount;
        m_out.commandBuffers.erase({m_pid, m_context, m_frames.size()});
        m_out.drawcalls.erase({m_pid, m_context, m_frames.size(), 0});
        for (size_t position = 0; position < drawcallCount; ++position)
            m_out.metricValues.erase(ValuesKey(position));
    }

    void Append(DrawcallResults::Frame& frame)
    {
        std::vector<zyvpDrawcall> drawcalls;
        drawcalls.reserve(frame.size());
        for (DrawcallResults::Drawcall& drawcall : frame)
        {
            // The keys depend on m_frames and m_drawcallCount, so neither may change before this
            // loop has ended.
            double* const values =
                Adopt(m_out.metricValues, ValuesKey(drawcalls.size()), std::move(drawcall.metricValues));
            drawcalls.push_back({values, drawcall.drawId});
        }

        const uint64_t index = m_frames.size();
        zyvpCommandBuffer buffer = {};
        buffer.drawcallCount = drawcalls.size();
        buffer.drawcalls = Adopt(m_out.drawcalls, {m_pid, m_context, index, 0}, std::move(drawcalls));
        m_frames.push_back({Adopt(m_out.commandBuffers, {m_pid, m_context, index}, {buffer}), 1});
        m_drawcallCount += buffer.drawcallCount;
    }

    void UpdateContextRecord()
    {
        // Must follow the last change to m_frames, since a vector that grows may move its elements
        // and leave this pointer dangling.
        zyvpDrawcallContext& record = FindOrAddContext(m_out.contexts, {m_pid, m_context});
        record.frames = m_frames.data();
        record.frameCount = m_frames.size();
    }

private:
    // For a drawcall of the frame that is appended next. A frame is complete only once the first drawcall of the
    // following one has been met.
    UniqueDrawcallDataKey ValuesKey(size_t positionInFrame) const
    {
        // With two frames of three drawcalls present, the next frame's first drawcall gets frame 1
        // and number 6, its second frame 2 and number 7.
        const bool completesAFrame = positionInFrame == 0 && !m_frames.empty();
        return {m_pid, m_context, m_frames.size() - (completesAFrame ? 1 : 0), m_drawcallCount + positionInFrame};
    }

    DrawcallData& m_out;
    const int m_pid;
    const uint64_t m_context;
    std::vector<zyvpFrame>& m_frames;
    uint64_t m_drawcallCount = 0;
};

}  // namespace

Status DrawcallResults::Add(const KVR::TraceData& data, int pid)
{
    for (const auto& [contextId, context] : data)
    {
        if (context.surfaces.empty() || context.drawcallResults.empty())
        {
            LogDebug(kInterfaceTag, "No surfaces or drawcalls found for context %" PRIu64 ". Throwing out the context.",
                     contextId);
            continue;
        }
        if (context.drawcallResults.front().drawId == KVR::kNoId)
        {
            LogError(
                kInterfaceTag,
                "The GPU driver on this device does not support drawcall traces. No drawcall data will be captured.");
            // Contexts visited before this one stay pending, and those after it are not looked at.
            return kStatusNotFound;
        }
        AddContext({pid, contextId}, context.drawcallResults);
    }
    return kStatusSuccess;
}

// Needs at least one result, which Add ensures. If a poll has delivered drawcalls 1 to 3, the
// results 4, 5, 1 give repeatedDrawcalls = 3 and two frames, 1 to 5 and 1.
void DrawcallResults::AddContext(const UniqueContextKey& key, const std::vector<KVR::TraceDrawcallResult>& results)
{
    Context& context = FindOrAddContext(m_pending, key);
    std::vector<Frame>& frames = context.frames;
    Frame& lastFrame = m_lastFrames[key];

    const bool continuesLastFrame = !lastFrame.empty() && results.front().drawId > kFirstDrawId;
    if (!continuesLastFrame)
    {
        frames.emplace_back();
    }
    else if (frames.empty())
    {
        context.repeatedDrawcalls = lastFrame.size();
        frames.push_back(lastFrame);
    }

    for (const KVR::TraceDrawcallResult& result : results)
    {
        // The emptiness test lets an id of 1 fill the frame opened above instead of leaving it
        // behind empty.
        if (result.drawId == kFirstDrawId && !frames.back().empty())
            frames.emplace_back();
        frames.back().push_back({result.drawId, ValuesOf(result.metricValues)});
    }
    // A copy, because MoveInto moves the values out of the pending frames.
    lastFrame = frames.back();
}

// In the order of their ids, so that it is the same for every drawcall.
std::vector<double> DrawcallResults::ValuesOf(const KVR::MetricValues& values)
{
    std::vector<double> ordered;
    for (const auto& [id, value] : std::map<uint64_t, double>(values.begin(), values.end()))
    {
        ordered.push_back(value);
        if (std::find(m_metricIds.begin(), m_metricIds.end(), id) == m_metricIds.end())
            m_metricIds.push_back(static_cast<unsigned int>(id));
    }
    return ordered;
}

void DrawcallResults::MoveInto(DrawcallData& out)
{
    out.metricIDs.insert(out.metricIDs.end(), m_metricIds.begin(), m_metricIds.end());
    for (Context& context : m_pending)
    {
        FrameWriter writer(out, context.pid, context.contextID);
        // Only the first pending frame can repeat a delivered one. If the receiving object holds
        // no frames for the context, nothing is removed and the frame is appended whole.
        if (context.repeatedDrawcalls != 0)
            writer.RemoveIncompleteFrame(context.repeatedDrawcalls);
        for (Frame& frame : context.frames)
            writer.Append(frame);
        writer.UpdateContextRecord();
    }
    Clear();
}

void DrawcallResults::Clear()
{
    // m_lastFrames stays, since AddContext needs it to carry on a frame after a poll.
    m_pending.clear();
    m_metricIds.clear();
}

}  // namespace ZyvProfiler
