// The driver's scope streams, collected as the shim collects them and read by the host's own processor.
#include "examples/scene/Scene.h"
#include "protocol/FrameKind.h"
#include "protocol/Records.h"
#include "tests/platform/driver/DriverFixture.h"
#include "tests/platform/driver/ScopeBatches.h"

#include <chrono>

namespace ZyvTest
{
namespace
{

using namespace ZyvStream;
using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;
using ZyvDriver::kScopeFrameMarker;

using Batch = ScopeBatch;

// The part of the shim that the driver sees of a trace. It makes do with one buffer, which proves that the
// real one's queue does not grow.
struct Tracer
{
    // Both are masks of frame kinds. The first picks the calls that send a delimiter beforehand,
    // the second those that leave a marker afterwards. Tests set them apart to play a shim whose
    // two ideas of a frame disagree.
    uint32_t announced = kFrameKindSwapBuffers;
    uint32_t marked = kFrameKindSwapBuffers;
    uint32_t buffer = 0;
    std::vector<Batch> batches;

    void Collect()
    {
        uint32_t finished = 0;
        uint32_t size = 0;
        ASSERT_EQ(Own<Entry::kDrvScopeBufferStatus>()(buffer, &finished), 0U);
        ASSERT_NE(finished, 0U);
        ASSERT_EQ(Own<Entry::kDrvScopeBufferSize>()(buffer, &size), 0U);
        // A size of zero means that no frame has gone out yet, which is no failure and adds no
        // batch.
        if (size == 0)
            return;
        std::vector<uint8_t> stream(size);
        uint32_t copied = 0;
        ASSERT_EQ(Own<Entry::kDrvScopeReadBuffer>()(buffer, size, stream.data(), &copied), 0U);
        ASSERT_EQ(copied, size);
        batches.push_back(ProcessScopeStream(stream));
    }

    // The one buffer is used again and again, so its contents are read before it is queued to be
    // filled anew. The marker set by After then goes to the buffer that was just queued.
    void Before(uint32_t kind)
    {
        Collect();
        if ((announced & kind) != 0)
            Own<Entry::kDrvScopeDelimiter>()();
        EXPECT_EQ(Own<Entry::kDrvScopeQueueBuffer>()(buffer), 0U);
    }

    void After(uint32_t kind) const
    {
        if ((marked & kind) != 0)
            Own<Entry::kDrvScopeMarkDelimiter>()(buffer, kind | kScopeFrameMarker);
    }
};

// Global because the wrappers are installed as plain function pointers and have no other way to
// reach the state of a test.
Tracer tracer;

// The result and argument types are deduced from the prototype that Install expects, so one
// template wraps all four delimiter calls.
template <Entry E, uint32_t Kind, typename Result, typename... Args>
Result Delimiter(Args... args)
{
    struct AfterCall
    {
        // Running this from a destructor places it after the driver's call and lets the return
        // statement serve functions with and without a result.
        ~AfterCall() { tracer.After(Kind); }
    };
    tracer.Before(Kind);
    const AfterCall after;
    return Own<E>()(args...);
}

class Scope : public DriverFixture
{
protected:
    // Resets the tracer before the driver writes the new buffer's name into it, and installs the
    // wrappers last, when a queued buffer is there for them to collect. A failed assertion leaves
    // just this function, not the test that called it.
    static void Start(ScopeMode mode,
                      std::vector<uint32_t> metrics = {std::begin(kBaseScopeMetrics), std::end(kBaseScopeMetrics)})
    {
        const std::vector<uint32_t> values(metrics.size());
        tracer = {};
        ASSERT_EQ(Own<Entry::kDrvScopeReset>()(), 0U);
        ASSERT_EQ(Own<Entry::kDrvScopeConfigure>()(mode, static_cast<uint32_t>(metrics.size()), metrics.data(),
                                                   values.data()),
                  0U);
        ASSERT_EQ(Own<Entry::kDrvScopeAllocBuffers>()(1, &tracer.buffer), 0U);
        ASSERT_EQ(Own<Entry::kDrvScopeQueueBuffer>()(tracer.buffer), 0U);
        Install<Entry::eglSwapBuffers>(&Delimiter<Entry::eglSwapBuffers, kFrameKindSwapBuffers>);
        Install<Entry::glClear>(&Delimiter<Entry::glClear, kFrameKindClear>);
        Install<Entry::glFinish>(&Delimiter<Entry::glFinish, kFrameKindFinish>);
        Install<Entry::glFlush>(&Delimiter<Entry::glFlush, kFrameKindFlush>);
    }

    void DrawFrame() const
    {
        m_scene.Draw(0);
        m_context.Swap();
    }

    // Built after the base fixture has made its context, and destroyed before that context goes.
    ZyvExample::Scene m_scene{kSize};
};

int64_t WallMicroseconds()
{
    return std::chrono::system_clock::now().time_since_epoch() / std::chrono::microseconds(1);
}

// A word for each pass, with a letter for each draw that the host found. It checks their ids on the way.
std::string Draws(const Batch& batch)
{
    const std::map<uint32_t, char> letters = {{WyxGpuScopeDrawtypeDraw, 'd'},
                                              {WyxGpuScopeDrawtypeClear, 'c'},
                                              {WyxGpuScopeDrawtypeInstancedDraw, 'i'},
                                              {WyxGpuScopeDrawtypeDispatch, 'x'}};
    std::string text;
    uint64_t id = 0;
    for (const KVR::TraceSurface& surface : batch.surfaces)
    {
        // Draw ids start over at a pass that begins a frame and run on through its other passes.
        // In "cddd cddddd" with a marker on the first pass, they go from 1 to 4 and then from 5 to
        // 10.
        id = surface.frameMarkers.empty() ? id : 0;
        text += text.empty() ? "" : " ";
        for (const uint64_t index : surface.drawcallResultIds)
        {
            EXPECT_EQ(batch.drawcallResults[index].drawId, ++id);
            // An unlisted draw type makes at() throw, so it cannot go unnoticed.
            text += letters.at(batch.drawcallResults[index].drawtype);
        }
    }
    return text;
}

MATCHER_P(HasDraws, expected, "")
{
    *result_listener << Draws(arg);
    return Draws(arg) == expected;
}

// The scene's frame has two passes: a clear with three draws, then a clear with five.
constexpr char kSceneDraws[] = "cddd cddddd";

TEST_F(Scope, EachFrameGoesOutAtItsOwnSwapWithItsPasses)
{
    Start(kScopeModeRenderingStages);
    for (size_t frame = 1; frame <= 3; ++frame)
    {
        DrawFrame();
        // The batch must be there as soon as the frame's own swap returns, not one frame later.
        ASSERT_THAT(tracer.batches, SizeIs(frame));
    }

    const Batch& batch = tracer.batches.back();
    EXPECT_THAT(FrameMarkers(batch), ElementsAre(kScopeFrameMarker | kFrameKindSwapBuffers, 0));
    EXPECT_THAT(batch.drawcalls, IsEmpty());
    const auto layout = [](const KVR::TraceSurface& s) {
        return std::vector{s.width,   s.height,   s.renderTargets, s.msaa,      s.color,     s.depth,
                           s.stencil, s.binCount, s.binWidth,      s.binHeight, s.renderMode};
    };
    // The first pass draws to a 32 by 24 target with no depth or stencil, the second to the
    // surface. Each has one bin as large as its target.
    EXPECT_THAT(layout(batch.surfaces.at(0)), ElementsAre(32, 24, 1, 1, 32, 0, 0, 1, 32, 24, WyxRenderModeDirect));
    EXPECT_THAT(layout(batch.surfaces.at(1)), ElementsAre(64, 48, 1, 1, 32, 24, 8, 1, 64, 48, WyxRenderModeDirect));
    EXPECT_THAT(batch.stages,
                testing::AllOf(SizeIs(2), Each(testing::Field(&KVR::TraceStage::stageType, WyxGpuScopeStageRender))));
}

TEST_F(Scope, PassesFollowEachOtherOnTheWallClockWithEitherTimestampCounter)
{
    // The driver's two clock readings may lie apart by as long as the thread was kept waiting.
    constexpr int64_t kSlackUs = 500'000;
    for (const std::vector<uint32_t>& metrics : {std::vector{0U, 27U, 5U}, std::vector{0U}})
    {
        // Carries the end of one pass over to the start of the next, across batches too, so
        // overlapping or reordered passes fail. The slack applies just at the two ends, where the
        // driver's times meet the test's clock.
        int64_t previous = WallMicroseconds() - kSlackUs;
        Start(kScopeModeRenderingStages, metrics);
        for (int frame = 0; frame < 20; ++frame)
            DrawFrame();

        ASSERT_THAT(tracer.batches, SizeIs(20));
        for (const Batch& batch : tracer.batches)
        {
            for (const KVR::TraceSurface& pass : batch.surfaces)
            {
                EXPECT_LT(previous, pass.begin);
                EXPECT_LT(pass.begin, pass.end);
                previous = pass.end;
            }
        }
        EXPECT_LT(previous, WallMicroseconds() + kSlackUs);
    }
}

TEST_F(Scope, EveryKindOfWorkIsFoundInItsStage)
{
    const GLuint compute =
        BuildProgram({{GL_COMPUTE_SHADER, "#version 310 es\nlayout(local_size_x = 1) in; void main() {}"}});
    const GLuint source = BindTextureFramebuffer(kSize);
    UseColorProgram(kRed);
    Start(kScopeModeDrawcalls);

    // The clear and the instanced draw share the target that was already bound, so binding it
    // again must not split the pass.
    glClearBufferfv(GL_COLOR, 0, std::array<GLfloat, 4>().data());
    glBindFramebuffer(GL_FRAMEBUFFER, source);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 3, 2);
    // Drawn with state A at zero, so it counts as the shim's own work and no letter for it may
    // appear.
    WithStateZero<Entry::kDrvSetSuspendStateA>(DrawCoveringTriangle);
    // Just the draw binding moves to the surface. The read binding stays on the texture, which
    // makes the blit a copy between the two.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, 1, 1, 0, 0, 1, 1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    DrawCoveringTriangle();
    glUseProgram(compute);
    glDispatchCompute(1, 1, 1);
    m_context.Swap();

    // The blit and the dispatch get stages of their own, but the blit has no letter among the
    // draws and the dispatch is listed in the surface's pass.
    ASSERT_THAT(tracer.batches, ElementsAre(HasDraws("ci dx")));
    std::vector<uint32_t> stages;
    for (const KVR::TraceStage& stage : tracer.batches[0].stages)
        stages.push_back(stage.stageType);
    EXPECT_THAT(stages, ElementsAre(WyxGpuScopeStageRender, WyxGpuScopeStageBlit, WyxGpuScopeStageRender,
                                    WyxGpuScopeStageAsyncCompute));
}

TEST_F(Scope, AFrameOfManyDelimiterCallsStaysWhole)
{
    constexpr size_t kClears = 300;
    Start(kScopeModeDrawcalls);
    for (int frame = 0; frame < 2; ++frame)
    {
        // Each clear runs the wrapper, which collects and queues the buffer again, yet just the
        // swap is announced as a delimiter. All 300 clears must therefore arrive in one batch with
        // the scene, in a pass that the flush ends.
        for (size_t clear = 0; clear < kClears; ++clear)
            ClearTo(kRed);
        glFlush();
        m_scene.Draw(0);
        m_context.Swap();
    }
    const std::string frame = std::string(kClears, 'c') + " " + kSceneDraws;
    EXPECT_THAT(tracer.batches, ElementsAre(HasDraws(frame), HasDraws(frame)));
}

TEST_F(Scope, FramesFollowTheDelimiterThatTheShimNames)
{
    // With 0 the shim sends no delimiter calls, and the driver has to find the frame's limits from
    // the markers alone.
    for (const uint32_t announced : {uint32_t{kFrameKindFlush}, 0U})
    {
        Start(kScopeModeDrawcalls);
        tracer.announced = announced;
        tracer.marked = kFrameKindFlush;
        glFlush();
        DrawFrame();
        DrawFrame();
        glFlush();
        // The swaps inside no longer end a frame, so the four passes between the two flushes form
        // one batch. The first flush has no work before it and yields no batch, but its marker
        // lands on the first pass.
        ASSERT_THAT(tracer.batches, ElementsAre(HasDraws(std::string(kSceneDraws) + " " + kSceneDraws)));
        EXPECT_THAT(FrameMarkers(tracer.batches[0]), ElementsAre(kScopeFrameMarker | kFrameKindFlush, 0, 0, 0));
    }

    // A clear belongs to the frame that it begins.
    Start(kScopeModeDrawcalls);
    // The scene's two clears and the one after it begin three frames. The last is still open at
    // the end, which leaves two batches.
    tracer.announced = tracer.marked = kFrameKindClear;
    m_scene.Draw(0);
    ClearTo(kRed);
    glFlush();
    ASSERT_THAT(tracer.batches, ElementsAre(HasDraws("cddd"), HasDraws("cddddd")));
    EXPECT_THAT(FrameMarkers(tracer.batches[1]), ElementsAre(kScopeFrameMarker | kFrameKindClear));
}

TEST_F(Scope, TheShimsEarlyGuessAtClearsSplitsNoFrame)
{
    Start(kScopeModeDrawcalls);
    // The two masks disagree in turn: first the markers follow clears, then the delimiters do, and
    // at last both follow swaps. The scene clears in the middle of its frame, so obeying either
    // guess would cut a frame in two. Four frames are drawn and four whole ones must come out.
    tracer.marked = kFrameKindClear;
    DrawFrame();
    tracer.announced = kFrameKindClear;
    m_scene.Draw(0);
    tracer.marked = kFrameKindSwapBuffers;
    m_context.Swap();
    DrawFrame();
    tracer.announced = kFrameKindSwapBuffers;
    DrawFrame();
    EXPECT_THAT(tracer.batches, testing::AllOf(SizeIs(4), Each(HasDraws(kSceneDraws))));
}

TEST_F(Scope, FinishingEndsTheFrameOnlyOfAProgramThatDoesNotSwap)
{
    Start(kScopeModeDrawcalls);
    tracer.marked = 0;
    m_scene.Draw(0);
    // No swap has been seen since the start, so the finish is taken as the end of the frame.
    glFinish();
    ASSERT_THAT(tracer.batches, ElementsAre(HasDraws(kSceneDraws)));

    DrawFrame();
    m_scene.Draw(0);
    // A swap has now ended a frame, so this finish ends none: one batch from the first finish and
    // one from the swap make two.
    glFinish();
    EXPECT_THAT(tracer.batches, SizeIs(2));
}

TEST_F(Scope, TheRestOfAFrameThatWasUnderWayIsNotPassedOffAsWhole)
{
    // Begins a frame before the session does. What follows up to the swap is a remainder, so its
    // pass comes out without draws and without a frame marker.
    ClearTo(kRed);
    Start(kScopeModeDrawcalls);
    ClearTo(kRed);
    m_context.Swap();
    DrawFrame();
    ASSERT_THAT(tracer.batches, ElementsAre(HasDraws(""), HasDraws(kSceneDraws)));
    EXPECT_THAT(FrameMarkers(tracer.batches[0]), ElementsAre(0));
}

TEST_F(Scope, AFrameThatNothingEndsIsCutAndLosesNoPass)
{
    constexpr size_t kPasses = 1500;
    Start(kScopeModeRenderingStages);
    for (size_t pass = 0; pass < kPasses; ++pass)
    {
        ClearTo(kRed);
        // The flush ends the pass, so each round of the loop adds exactly one.
        glFlush();
    }
    // The driver has cut the endless frame once by now, and the swap sends the rest. The two parts
    // must add up to all 1500 passes, with none lost or doubled at the cut.
    ASSERT_THAT(tracer.batches, SizeIs(1));
    m_context.Swap();
    EXPECT_EQ(tracer.batches.at(0).surfaces.size() + tracer.batches.at(1).surfaces.size(), kPasses);
}

TEST_F(Scope, ServicesFailOnBuffersThatAreNotThisSessions)
{
    Start(kScopeModeRenderingStages);
    const auto queue = Own<Entry::kDrvScopeQueueBuffer>();
    uint32_t word = 0;
    EXPECT_NE(Own<Entry::kDrvScopeAllocBuffers>()(UINT32_MAX, &word), 0U);
    {
        // The buffer belongs to the session of the first context, so it is refused while another
        // one is current. Destroying this context leaves none current for the reset below.
        const HeadlessContext other(m_display, kSize);
        EXPECT_NE(queue(tracer.buffer), 0U);
    }
    EXPECT_NE(Own<Entry::kDrvScopeReset>()(), 0U) << "no context is current";

    m_context.MakeCurrent();
    // The refusals above must have left the session as it was: back in its own context, the same
    // buffer is accepted again.
    EXPECT_EQ(queue(tracer.buffer), 0U);
    EXPECT_NE(Own<Entry::kDrvScopeReadBuffer>()(tracer.buffer, sizeof(word), &word, &word), 0U);
    EXPECT_EQ(Own<Entry::kDrvScopeReleaseBuffer>()(1, &tracer.buffer), 0U);
    // Once released, the buffer's name is no longer valid.
    EXPECT_NE(Own<Entry::kDrvScopeBufferStatus>()(tracer.buffer, &word), 0U);
}

}  // namespace
}  // namespace ZyvTest
