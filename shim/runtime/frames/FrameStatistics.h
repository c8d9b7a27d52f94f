// Counting the calls that can end a frame, and deciding which of them do.
#pragma once

#include "shim/runtime/state/CurrentContext.h"

#include <bit>

namespace ZyvShim
{

// The kind of call that most plausibly ends the context's frames, judged by the last two report periods;
// 0 when no kind recurs.
uint32_t ChooseAutoDelimiter(const ProfilerContextState& context);

enum class Report
{
    WhenDue,  // about once a second, and not during a snapshot; it begins a new period
    Forced,   // now, leaving the period as it is
};

// Renews the context's automatic delimiter and tells the host what the context has done.
void ReportContextActivity(const ProfilerShimState& state, ProfilerThreadState* thread, ProfilerContextState& context,
                           Report report);

// Notes the time of the call in progress, reports when that is due, and then notes the call's kind if it ends a frame,
// by a choice that the report may have renewed.
void BeginDelimiterCall(const ProfilerShimState& state, ProfilerThreadState& thread, ProfilerContextState& context,
                        ZyvStream::FrameKind kind);

inline void CountFrameKind(ProfilerShimState& state, ProfilerThreadState& thread, ZyvStream::FrameKind kind)
{
    ProfilerContextState* const context = FindCurrentContextState(state, thread);
    if (context == nullptr)
        return;
    ++context->activity.frameKindCounts[std::countr_zero<uint32_t>(kind)];

    // Draws are too many to read the clock for, unless the context makes no other call that would.
    if (kind < ZyvStream::kFrameKindDraw)
        context->activityCounted = true;
    else if (kind == ZyvStream::kFrameKindDraw && context->activityCounted)
        return;
    BeginDelimiterCall(state, thread, *context, kind);
}

inline void EndDelimiterCall(ProfilerShimState& state, ProfilerThreadState& thread)
{
    if (ProfilerContextState* const context = FindCurrentContextState(state, thread))
        context->frameEndingKind = 0;
}

// The kinds of call that end the frames of a context, which may be null. A snapshot keeps those it began with.
inline uint32_t DelimiterMask(const ProfilerShimState& state, const ProfilerContextState* context)
{
    if (state.captureOn)
    {
        if (state.captureAutoDelimiter && context != nullptr)
            return context->captureAutoDelimiterMask;
        return state.captureDelimiterMask;
    }
    if (state.autoDelimiter && context != nullptr)
        return context->autoDelimiterMask;
    return state.frameDelimiterMask;
}

// Where every draw ends a frame, every other delimiter call does too.
inline bool MatchesDelimiter(uint32_t mask, uint32_t kind)
{
    return kind != 0 && (mask & (kind | ZyvStream::kFrameKindDraw)) != 0;
}

// Whether this call ends a frame. During a snapshot, whether it ends the last frame.
bool IsFrameEnd(ProfilerShimState& state, ProfilerThreadState& thread, uint32_t kind);

}  // namespace ZyvShim
