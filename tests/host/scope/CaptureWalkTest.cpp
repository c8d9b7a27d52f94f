/*
 * Runs whole captures, built chunk by chunk, through the trace processor and checks how it walks
 * them: which input it refuses, how ids run on across the chunks of a context, what remains after
 * a bad or cut-off chunk, and which dump files it writes. Frame supplies a good chunk, BadFrame
 * the same chunk with an invalid end, and ListSizes reduces a context's data to its list lengths,
 * so that outcomes can be compared at a glance.
 */
#include "host/scope/CaptureHeader.h"
#include "tests/host/scope/TraceFixture.h"
#include "tests/support/Environment.h"

namespace ZyvTest
{
namespace
{

using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::SizeIs;

class CaptureWalk : public TraceFixture
{
protected:
    static ScopeStreamBuilder Frame()
    {
        return BinnedFrameStream({.scopeMode = ZyvStream::kScopeModeDrawcalls}).Program({});
    }
    // The invalid word comes last, so parsing fails only after a whole frame has been read and
    // there is something to undo.
    static ScopeStreamBuilder BadFrame() { return Frame().Words({99}); }

    // The order is headers, programs, surfaces, stages, drawcalls, drawcall results, bins; the
    // expected numbers below rely on it.
    static std::vector<size_t> ListSizes(const KVR::ContextTraceData& data)
    {
        return {data.headers.size(),   data.programs.size(),        data.surfaces.size(), data.stages.size(),
                data.drawcalls.size(), data.drawcallResults.size(), data.bins.size()};
    }
};

TEST_F(CaptureWalk, RefusesWhatItCannotProcess)
{
    const ByteVector capture = CaptureBuilder().Chunk(kContext, Frame()).Bytes();
    GLESTraceProcessor processor(nullptr, "", m_options);
    KVR::TraceData data;
    // One thing is wrong in each call: no data, no size, then the other API for a capture that is
    // otherwise good.
    EXPECT_FALSE(processor.ProcessTrace({}, kGpuScopeApiWyx, nullptr, capture.size(), data));
    EXPECT_FALSE(processor.ProcessTrace({}, kGpuScopeApiWyx, capture.data(), 0, data));
    EXPECT_FALSE(processor.ProcessTrace({}, kGpuScopeApiZyvgl, capture.data(), capture.size(), data));
    EXPECT_THAT(data, IsEmpty());
}

TEST_F(CaptureWalk, IdsContinueWithinEachContext)
{
    const KVR::TraceData data =
        ProcessCapture(CaptureBuilder().Chunk(1, Frame()).Chunk(2, Frame()).Chunk(1, Frame()).Bytes());

    ASSERT_THAT(data, SizeIs(2));
    EXPECT_THAT(ListSizes(data.at(2)), ElementsAre(1, 1, 2, 15, 8, 3, 4));
    EXPECT_THAT(ListSizes(data.at(1)), ElementsAre(2, 2, 4, 30, 16, 6, 8));
    // Ids are indices into the context's lists. One chunk brings 2 surfaces, 15 stages, 4 bins, 3
    // results and 8 drawcalls, so the second chunk's first surface is number 2, and its stages
    // start at 15, its bins at 4 and its results at 3. Drawcalls 10 and 13 are the chunk's own 2
    // and 5 moved up by 8. The chunk of context 2 in between does not shift them.
    const KVR::TraceSurface& ofSecondChunk = data.at(1).surfaces[2];
    EXPECT_EQ(ofSecondChunk.stageIds.front(), 15u);
    EXPECT_THAT(ofSecondChunk.binIds, ElementsAre(4, 5, 6));
    EXPECT_THAT(ofSecondChunk.drawcallResultIds, ElementsAre(3, 4, 5));
    EXPECT_THAT(data.at(1).drawcallResults[3].drawcallIds, ElementsAre(10, 13));
}

TEST_F(CaptureWalk, AChunkThatFailsLeavesNothingBehind)
{
    // It fails with a stage, a draw call, a bin and a frame marker under way.
    ScopeStreamBuilder bad = Frame().Marker(WyxGpuScopeMarkerNewFrame).FrameBoundary();
    bad.Drawcall(kRender, WyxGpuScopeDrawtypeBegin, 0, {1}).Drawcall(kRender, WyxGpuScopeDrawtypeDraw, 9, {2});
    const KVR::ContextTraceData data = Process(bad.Words({99}), Stream().Surface().WholeStage(kStore, At(1), At(2)));

    // What is counted here comes from the second chunk alone: its header, surface, stage and bin.
    EXPECT_THAT(ListSizes(data), ElementsAre(1, 0, 1, 1, 0, 0, 1));
    EXPECT_THAT(data.counters, ElementsAre(kCoreClockCounter, kWorkCounter));
    // A marker still pending from the failed chunk would otherwise be attached to the next chunk's
    // surface.
    EXPECT_THAT(data.surfaces[0].frameMarkers, IsEmpty());
    EXPECT_THAT(data.surfaces[0].dataPackets, IsEmpty());
    ExpectLogged("2: Invalid packet enum");
    ExpectLogged("Failed to parse SCOPE buffer at offset 60");
    EXPECT_EQ(ListSizes(Process(Frame(), BadFrame(), Frame())), ListSizes(Process(Frame(), Frame())));
}

TEST_F(CaptureWalk, ACutAnywhereKeepsTheChunksBeforeIt)
{
    const ScopeStreamBuilder stream = Stream().Surface();
    CaptureBuilder builder;
    const size_t firstEnd = builder.Chunk(kContext, stream).Bytes().size();
    const ByteVector whole = builder.Chunk(kContext, stream).Bytes();

    // Starts at 1, as a size of zero is refused outright. Two cuts leave a well-formed capture and
    // log nothing: right after the capture header, with no chunks, and right after the first
    // chunk.
    for (size_t size = 1; size < whole.size(); ++size)
    {
        SCOPED_TRACE(size);
        m_log = LogRecorder::Install(CoreUtils::LogLevel::Error);
        KVR::TraceData data = ProcessCapture({whole.begin(), whole.begin() + size});

        EXPECT_THAT(data, SizeIs(size >= firstEnd ? 1 : 0));
        // Indexing adds the context if it is absent, so the size of data has to be checked before
        // this.
        EXPECT_THAT(data[kContext].surfaces, SizeIs(size >= firstEnd ? 1 : 0));
        if (size == sizeof(CaptureHeader) || size == firstEnd)
            EXPECT_THAT(m_log->Lines(), IsEmpty());
        else
            EXPECT_THAT(m_log->Lines(), ElementsAre(HasSubstr(size < sizeof(CaptureHeader) ? "shorter" : "runs past")));
    }
}

TEST_F(CaptureWalk, WritesTheDumpsThatTheOptionsAskFor)
{
    const ByteVector capture = CaptureBuilder(1234).Chunk(1, Frame()).Chunk(1, BadFrame()).Chunk(1, BadFrame()).Bytes();
    // Each call processes the same capture, one good chunk and two bad ones, with other options
    // and into its own folder.
    const auto dump = [&](const TemporaryFolder& folder, bool regular, bool binary, bool text) {
        m_options = {
            .regularDumpsOff = !regular, .binaryDumps = binary, .textDumps = text, .dumpDirectory = folder.Path()};
        ProcessCapture(capture);
        std::vector<std::string> names;
        for (const std::filesystem::path& file : folder.Files())
            names.push_back(file.filename());
        return names;
    };

    // The first number in a name counts the calls of this process, in which no other test has run.
    const TemporaryFolder failed, binary, text, none;
    // With regular dumps off, the bad chunks still get their binary files, and their text goes
    // into a single file. The calls must stay in this order, since the running number in the names
    // goes up with each: 001 here, 002 and 003 below.
    EXPECT_THAT(dump(failed, false, true, true),
                ElementsAre("01234_fullscopeapidump_001.bin", "01234_scopeapidump-badchunk_001_002.bin",
                            "01234_scopeapidump-badchunk_001_003.bin", "01234_scopeapidump_001.csv"));
    EXPECT_THAT(dump(binary, true, true, false), SizeIs(6));
    EXPECT_THAT(dump(text, true, false, true),
                ElementsAre("01234_scopeapidump_003.csv", "01234_scopeapidump_003_001.csv",
                            "01234_scopeapidump_003_002.csv", "01234_scopeapidump_003_003.csv"));
    EXPECT_THAT(dump(none, true, false, false), IsEmpty());

    EXPECT_EQ(ReadFile(failed.Path() / "01234_fullscopeapidump_001.bin"), capture);
    EXPECT_EQ(ReadFile(failed.Path() / "01234_scopeapidump-badchunk_001_002.bin"), BadFrame().Bytes());
    EXPECT_EQ(ReadFile(binary.Path() / "01234_scopeapidump_002_001.bin"), Frame().Bytes());
    const std::string badText = ReadText(text.Path() / "01234_scopeapidump_003_002.csv");
    EXPECT_THAT(badText, EndsWith("ERROR=2=Invalid packet enum\n"));
    // The two bad chunks are identical, so the file of failures is the text of one of them twice.
    EXPECT_EQ(ReadText(failed.Path() / "01234_scopeapidump_001.csv"), badText + badText);
}

}  // namespace
}  // namespace ZyvTest
