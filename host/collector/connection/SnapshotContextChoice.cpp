/*
 * Picks one context of a process by walking its activity reports in ascending id order and keeping
 * the best one so far. An earlier pass over the same map settles whether swap counts take part in
 * the comparison. Each later context is then judged against the current best, by age first and by
 * counts second, and a full tie leaves the earlier one in place.
 */
#include "host/collector/connection/SnapshotContextChoice.h"

#include "host/collector/LogTags.h"
#include "host/scope/Logger.h"

#include <cinttypes>

using namespace CoreUtils;

namespace ZyvProfiler
{
namespace
{

using Counts = KVR::WyxClientActivityCounts;

constexpr uint64_t kStaleAfterMicroseconds = 3'000'000;

struct Verdict
{
    bool chosen = false;
    const char* reason = nullptr;
};

// Whether at least half of the contexts that have frames end them by swapping.
bool PrefersSwapDelimiter(const ContextActivityMap& contexts)
{
    int balance = 0;
    for (const auto& [id, counts] : contexts)
    {
        // Contexts without frames have no vote. One with 60 swaps and 60 delimiters adds 1, one
        // with 10 swaps and 60 delimiters takes 1 away; that balance of 0 still prefers swaps, as
        // does an empty map.
        if (counts.delimiterCount != 0)
            balance += counts.windowSwapCount + counts.offscreenSwapCount == counts.delimiterCount ? 1 : -1;
    }
    return balance >= 0;
}

bool IsMuchNewer(const Counts& one, const Counts& other)
{
    // The times are unsigned, so the first test keeps an older report from wrapping round to a
    // huge difference.
    return one.reportTime > other.reportTime && one.reportTime - other.reportTime > kStaleAfterMicroseconds;
}

// The first criterion on which the two differ decides.
Verdict CompareCounts(const Counts& candidate, const Counts& best, bool preferSwaps)
{
    const struct
    {
        bool applies;
        uint64_t candidate;
        uint64_t best;
        const char* reason;
    } criteria[] = {
        {preferSwaps, candidate.windowSwapCount, best.windowSwapCount, "higher window swap count"},
        {preferSwaps, candidate.offscreenSwapCount, best.offscreenSwapCount, "higher offscreen swap count"},
        {true, candidate.delimiterCount, best.delimiterCount, "higher delimiter count"},
        {true, candidate.activityCount, best.activityCount, "higher activity count"},
        {true, candidate.reportTime, best.reportTime, "more recent"},
    };
    for (const auto& criterion : criteria)
    {
        if (criterion.applies && criterion.candidate != criterion.best)
            return criterion.candidate > criterion.best ? Verdict{true, criterion.reason} : Verdict{};
    }
    // A full tie, like a loss, carries no reason, so its outcome is not logged.
    return {};
}

Verdict Judge(const Counts& candidate, const Counts& best, bool preferSwaps)
{
    if (IsMuchNewer(best, candidate))
        return {false, "not recent enough"};
    const Verdict verdict = CompareCounts(candidate, best, preferSwaps);
    // A lead on counts does not hold against age: a best with 50 swaps at 1'000'000 yields to a
    // candidate with 2 at 4'500'000, which is 3'500'000 later.
    if (!verdict.chosen && IsMuchNewer(candidate, best))
        return {true, "> 3sec more recent"};
    return verdict;
}

void LogComparison(uint32_t id, const Counts& counts, const Verdict& verdict)
{
    LogInfo(kConnectionTag,
            "Comparing Activities (inst:%u, act:%" PRIu64 ", wnd:%u, off:%u, delim:%u, time:%" PRIu64 ")", id,
            counts.activityCount, counts.windowSwapCount, counts.offscreenSwapCount, counts.delimiterCount,
            counts.reportTime);
    if (verdict.reason != nullptr)
        LogInfo(kConnectionTag, "%s %u, %s)", verdict.chosen ? "Choosing" : "Skipping", id, verdict.reason);
}

}  // namespace

uint32_t ChooseSnapshotContext(const ContextActivityMap& contexts, bool verbose)
{
    const bool preferSwaps = PrefersSwapDelimiter(contexts);
    if (verbose)
        LogInfo(kConnectionTag, "Comparing Activities (preferSwapBufferDelimiter:%s)", preferSwaps ? "true" : "false");

    uint32_t bestId = 0;
    Counts best;
    for (const auto& [id, counts] : contexts)
    {
        // Id 0 stands for no choice yet, and is what an empty map returns.
        const Verdict verdict = bestId == 0 ? Verdict{true, "first"} : Judge(counts, best, preferSwaps);
        if (verbose)
            LogComparison(id, counts, verdict);
        if (verdict.chosen)
        {
            bestId = id;
            best = counts;
        }
    }
    return bestId;
}

}  // namespace ZyvProfiler
