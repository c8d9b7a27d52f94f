// The calls that can end a frame. The shim's frame work runs whether or not the host has the call skipped.
#include "shim/intercept/DelimiterCall.h"
#include "shim/intercept/DrawSteps.h"
#include "shim/intercept/PlainWrapper.h"
#include "shim/intercept/WrapperTable.h"
#include "shim/runtime/driver/SuspendedDriverStates.h"
#include "shim/runtime/sequencing/DrawHooks.h"

#include <cstring>
#include <string_view>

namespace ZyvShim
{

using namespace ZyvStream;

namespace
{

// Both texts are matched as prefixes, so a message may carry more text after them and still end a
// frame.
constexpr std::string_view kEventMarkerText = "kvrframe";
constexpr std::string_view kDebugMessageText = "vr-marker,frame_end";

enum class Screenshot
{
    BeforeCall,
    AfterCall,  // the call waits for, or completes, the picture
};

// Does the work that follows the driver's call on the way out, whatever that call returns.
struct AfterDriverCall
{
    const DelimiterCall& call;
    Screenshot screenshot;

    // Being a destructor, it runs once the return value has been formed, on the skipping path as
    // well as on the forwarding one, and so needs no variable for a result that may be void.
    ~AfterDriverCall()
    {
        // The picture has to be taken before Finish, which handles the frame end and advances the
        // scope session.
        if (screenshot == Screenshot::AfterCall)
            call.TakeScreenshotIfDue();
        call.Finish();
    }
};

template <Entry E>
bool HasOwnSkipBitSet(const DelimiterCall& call)
{
    // These two entry points have skip bits of their own. The others are held back only by the
    // API-wide test in ForwardUnlessSkipped.
    if constexpr (E == Entry::glFinish)
        return OverridesInForce(call.state, call.thread).Test(Override::SkipFinish);
    else if constexpr (E == Entry::glFlush)
        return OverridesInForce(call.state, call.thread).Test(Override::SkipFlush);
    else
        return false;
}

template <Entry E, FrameKind Kind, Screenshot When, typename... Args>
ResultOf<E> DelimiterWrapper(Args... args)
{
    const DelimiterCall call = DelimiterCall::Of<E>(Kind);
    call.Begin();
    if (When == Screenshot::BeforeCall)
        call.TakeScreenshotIfDue();

    // Declared after `call`, to which it holds a reference, so it is destroyed first and the
    // reference is still valid in its destructor.
    const AfterDriverCall after = {call, When};
    // Returning here leaves out the driver's call only: Begin has run, and `after` still does its
    // part.
    if (HasOwnSkipBitSet<E>(call))
        return SkipResult<E>();
    return ForwardUnlessSkipped<E>(call.state, call.thread, args...);
}

// Reads no more of `text` than its length, or its terminator, allows.
bool CheckFrameEndMarker(const char* text, std::optional<GLsizei> length, std::string_view marker)
{
    // The length test comes before the text is read. With the 8-character event marker, a length
    // of 5 is refused at once, while a length of 12 goes on to the comparison.
    if (text == nullptr || (length && *length < std::ssize(marker)))
        return false;
    // strncmp stops at a terminator, so a terminated text shorter than the marker is not read past
    // its end. It simply differs there.
    return std::strncmp(text, marker.data(), marker.size()) == 0;
}

// A length of 0 means that the text is terminated.
void InsertEventMarker(ContextHandle handle, GLsizei length, const GLchar* text)
{
    constexpr Entry kEntry = Entry::glInsertEventMarkerEXT;
    // Only a matching marker gets the frame work. Other markers take the plain path and count as
    // no delimiter.
    if (CheckFrameEndMarker(text, length > 0 ? std::optional(length) : std::nullopt, kEventMarkerText))
        DelimiterWrapper<kEntry, kFrameKindEventMarker, Screenshot::AfterCall>(handle, length, text);
    else
        PlainWrapper<kEntry>(handle, length, text);
}

// A negative length means that the text is terminated.
template <Entry E>
void InsertDebugMessage(ContextHandle handle, GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length,
                        const GLchar* text)
{
    if (CheckFrameEndMarker(text, length >= 0 ? std::optional(length) : std::nullopt, kDebugMessageText))
        DelimiterWrapper<E, kFrameKindDebugMessage, Screenshot::AfterCall>(handle, source, type, id, severity, length,
                                                                           text);
    else
        PlainWrapper<E>(handle, source, type, id, severity, length, text);
}

// One skipped buffer skips the whole clear.
bool SkipsClear(const OverrideFlags& overrides, GLbitfield mask)
{
    // For example, a mask of colour and depth with only SkipDepthClears set is skipped whole, so
    // colour is not cleared either. With the same bit set, a mask of colour alone is still
    // forwarded.
    return ((mask & GL_COLOR_BUFFER_BIT) != 0 && overrides.Test(Override::SkipColorClears)) ||
           ((mask & GL_DEPTH_BUFFER_BIT) != 0 && overrides.Test(Override::SkipDepthClears)) ||
           ((mask & GL_STENCIL_BUFFER_BIT) != 0 && overrides.Test(Override::SkipStencilClears)) ||
           overrides.Test(Override::SkipGlesCalls);
}

// A clear is a delimiter, and is also measured like a draw.
void Clear(ContextHandle handle, GLbitfield mask)
{
    const DelimiterCall call = DelimiterCall::Of<Entry::glClear>(kFrameKindClear);
    call.Begin();
    // Counted before the skip decision, so a skipped clear adds to the draw count like one that is
    // made.
    CountDraw(call.state, call.thread);
    call.TakeScreenshotIfDue();

    // The lock obtained here is handed to EndDrawCall, so the frame work in Finish falls between
    // the two hooks.
    DrawLock lock = BeginDrawCall(call.state, call.thread, Work::Clear);
    const bool drawn = !SkipsClear(OverridesInForce(call.state, call.thread), mask);
    // Plain Forward is enough, because SkipsClear has already tested SkipGlesCalls.
    if (drawn)
        Forward<Entry::glClear>(*call.thread.table, handle, mask);
    // DrawWrapper applies pending overrides before its draw. Here they follow the clear, so this
    // clear runs without them and later work gets them.
    ApplyPendingRenderOverrides(call.state, call.thread);
    call.Finish();
    EndDrawCall(call.state, call.thread, lock, drawn, Work::Clear);
}

bool IsDoubleBufferedWindow(EGLDisplay display, EGLSurface surface)
{
    // Only a pbuffer answers the first question.
    constexpr EGLint kUnanswered = -1;
    // EGL leaves the variable alone when the surface is not a pbuffer, so -1 survives for a
    // window. A pbuffer overwrites it with 0 or 1.
    EGLint largestPbuffer = kUnanswered;
    // If the second query fails, this initial value stands and the surface counts as double
    // buffered.
    EGLint renderBuffer = EGL_BACK_BUFFER;
    const SuspendedDriverStates suspended;
    CallDriver<Entry::eglQuerySurface>(display, surface, EGL_LARGEST_PBUFFER, &largestPbuffer);
    CallDriver<Entry::eglQuerySurface>(display, surface, EGL_RENDER_BUFFER, &renderBuffer);
    // Both tests are needed: a pbuffer also reports a back buffer, so only the first answer rules
    // it out, while a pixmap or a single-buffered window is ruled out by the second.
    return largestPbuffer == kUnanswered && renderBuffer != EGL_SINGLE_BUFFER;
}

void CountSwap(const DelimiterCall& call, EGLDisplay display, EGLSurface surface)
{
    const bool window = IsDoubleBufferedWindow(display, surface);
    // Without a current context there is nowhere to count, and the swap is left out of both
    // totals.
    if (ProfilerContextState* const context = FindCurrentContextState(call.state, call.thread))
        ++(window ? context->activity.windowSwaps : context->activity.offscreenSwaps);
}

EGLBoolean SwapBuffers(EGLDisplay display, EGLSurface surface)
{
    constexpr Entry kEntry = Entry::eglSwapBuffers;
    const DelimiterCall call = DelimiterCall::Of<kEntry>(kFrameKindSwapBuffers);
    call.Begin();
    call.TakeScreenshotIfDue();

    // SkipSwaps is tested here, as ForwardUnlessSkipped knows only the bit for all EGL calls.
    // Either way the frame work below still runs.
    const EGLBoolean result = ControlInForce(call.state).Test(Control::SkipSwaps)
                                  ? SkipResult<kEntry>()
                                  : ForwardUnlessSkipped<kEntry>(call.state, call.thread, display, surface);
    // This finish happens even after a skipped swap. It goes to the driver directly, not through
    // the glFinish wrapper, so it does not count as a second delimiter.
    if (ControlInForce(call.state).Test(Control::FinishAfterSwap))
        CallDriver<Entry::glFinish>();

    call.FinishWithoutSampling();
    // The swap is counted after the frame end is handled and before the counters are sampled.
    // Moving it would change which side of those steps it falls on.
    CountSwap(call, display, surface);
    SampleCounters(call.state, call.thread, call.kind, Sampling::ReadAndBegin);
    return result;
}

template <Entry E, FrameKind Kind, Screenshot When>
void Add(WrapperTable& table)
{
    // Naming E once for both the slot and the wrapper keeps a wrapper from landing in another
    // entry point's slot.
    table.Set<E>(DelimiterWrapper<E, Kind, When>);
}

}  // namespace

void AddDelimiterWrappers(WrapperTable& table)
{
    Add<Entry::eglCopyBuffers, kFrameKindCopyBuffers, Screenshot::BeforeCall>(table);
    Add<Entry::eglWaitGL, kFrameKindWaitGL, Screenshot::BeforeCall>(table);
    Add<Entry::eglWaitNative, kFrameKindWaitNative, Screenshot::BeforeCall>(table);
    Add<Entry::eglWaitClient, kFrameKindWaitClient, Screenshot::BeforeCall>(table);
    Add<Entry::eglBindAPI, kFrameKindBindAPI, Screenshot::BeforeCall>(table);
    Add<Entry::unnamed0x102F, kFrameKindEglExtensionA, Screenshot::BeforeCall>(table);
    Add<Entry::unnamed0x1030, kFrameKindEglExtensionB, Screenshot::BeforeCall>(table);
    Add<Entry::glFinish, kFrameKindFinish, Screenshot::BeforeCall>(table);
    Add<Entry::glFlush, kFrameKindFlush, Screenshot::BeforeCall>(table);
    Add<Entry::glWaitSync, kFrameKindWaitSync, Screenshot::AfterCall>(table);
    Add<Entry::glClientWaitSync, kFrameKindClientWaitSync, Screenshot::AfterCall>(table);
    Add<Entry::unnamed0x2177, kFrameKindStartTiling, Screenshot::AfterCall>(table);
    Add<Entry::unnamed0x2178, kFrameKindEndTiling, Screenshot::AfterCall>(table);

    // These need to look at their arguments, or have an order of steps that DelimiterWrapper
    // cannot give.
    table.Set<Entry::glInsertEventMarkerEXT>(InsertEventMarker);
    table.Set<Entry::glDebugMessageInsertKHR>(InsertDebugMessage<Entry::glDebugMessageInsertKHR>);
    table.Set<Entry::glDebugMessageInsert>(InsertDebugMessage<Entry::glDebugMessageInsert>);
    table.Set<Entry::glClear>(Clear);
    table.Set<Entry::eglSwapBuffers>(SwapBuffers);
}

}  // namespace ZyvShim
