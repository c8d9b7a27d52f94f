/*
 * Takes snapshots of a program that really renders and reads the files back record by record, to
 * show which calls of which frames they hold. A request takes effect at the next frame delimiter,
 * a swap or a flush, and the snapshot ends once the wanted number of frames has gone by. The tests
 * compare either the ids of the records or whole files, for snapshots kept on the device and for
 * streamed ones. They also cover a second context, refusals, hosts that vanish and changes of
 * delimiter in mid-capture. Fetching a file removes it, so a test can then expect nothing to be
 * left over.
 */
#include "platform/driver/CaptureFormat.h"
#include "platform/driver/Driver.h"
#include "protocol/Endpoints.h"
#include "protocol/FrameKind.h"
#include "tests/platform/driver/ScopeBatches.h"
#include "tests/shim/capture/RenderedCaptureTest.h"
#include "tests/support/RefusedCalls.h"

#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <future>
#include <optional>

namespace ZyvTest
{
namespace
{

using namespace ZyvStream;
using namespace ZyvDriver::Workstation;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using ZyvDriver::Entry;

// The id of each call, and of each of the shim's tokens, in a snapshot file.
std::vector<uint32_t> RecordIds(Bytes file)
{
    ByteReader reader(file);
    EXPECT_TRUE(reader.Read<CaptureFileHeader>());
    std::vector<uint32_t> ids;
    // Ends when what is left is too short for a record header. The check after the loop then shows
    // that nothing was left at all, so a file cut off within a header fails.
    while (const auto record = reader.Read<CaptureRecordHeader>())
    {
        ids.push_back(record->id);
        EXPECT_TRUE(reader.Take(record->size));
    }
    EXPECT_THAT(reader.Rest(), IsEmpty());
    return ids;
}

constexpr uint32_t CallOf(Entry entry)
{
    return ZyvDriver::IdOf(entry);
}

// The ids of a snapshot file, split after each swap.
std::vector<std::vector<uint32_t>> FramesOf(const std::vector<uint32_t>& ids)
{
    // Begins with one empty frame and opens another after each swap, so the last one holds what
    // follows the final swap: {draw, swap, record} gives {draw, swap} and {record}, and {draw,
    // swap} gives {draw, swap} and {}.
    std::vector<std::vector<uint32_t>> frames(1);
    for (const uint32_t id : ids)
    {
        frames.back().push_back(id);
        if (id == CallOf(Entry::eglSwapBuffers))
            frames.emplace_back();
    }
    return frames;
}

class RenderedSnapshotTest : public RenderedCaptureTest
{
protected:
    using RenderedCaptureTest::RenderedCaptureTest;

    // Fetch checks the name, the folder and the permissions as well, and removes the file.
    std::vector<uint8_t> FetchSnapshot(TestHost& from)
    {
        return Fetch<SnapshotFile>(from, kTokenDCAPFile, "\\.KVR\\.tmp");
    }
    std::vector<uint8_t> FetchSnapshot() { return FetchSnapshot(host); }
};

TEST_F(RenderedSnapshotTest, AKeptOneHoldsOneFrameAndNoneOfTheShimsCalls)
{
    const GLuint framebuffer = BindTextureFramebuffer(kSize);
    UseColorProgram(kRed);
    RequestScreenshots(host);

    // The second shows that the driver records again after the first.
    for (int snapshot = 0; snapshot < 2; ++snapshot)
    {
        // The swap made in here begins the snapshot and is not in its file, which holds only one
        // swap, the one that ends the frame.
        StartSnapshot(context, kKeep);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        DrawCoveringTriangle();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        context.Swap();
        // Comes after the swap that ends the frame, so the single glDrawArrays expected below also
        // shows that recording had stopped.
        DrawCoveringTriangle();

        // The frame draws into the texture and clears the pbuffer, two targets, and two render
        // target records are expected. The calls the shim makes for the screenshot must not
        // appear.
        EXPECT_THAT(RecordIds(FetchSnapshot()),
                    ElementsAre(kTokenDriverRecord, CallOf(Entry::glBindFramebuffer), CallOf(Entry::glDrawArrays),
                                CallOf(Entry::glBindFramebuffer), CallOf(Entry::glClear), CallOf(Entry::eglSwapBuffers),
                                kTokenRenderTargetRecord, kTokenRenderTargetRecord, kTokenRenderTargetSwitches));
        std::filesystem::remove(host.Take(kTokenScreenshotFile).As<ScreenshotFile>().path);
        EXPECT_THAT(Leftovers(device), IsEmpty());
    }
}

TEST_F(RenderedSnapshotTest, AStreamedOneIsTheKeptOneByteForByte)
{
    for (const uint32_t delivery : {kKeep, kStream})
    {
        StartSnapshot(context, delivery);
        // Runs of 0 to 179 stencil clears, each followed by a depth clear: 16110 + 180 = 16290
        // calls. That makes the file long enough to travel in three chunks, so the comparison
        // below covers the places where they join.
        for (int run = 0; run < 180; ++run)
        {
            for (int call = 0; call < run; ++call)
                glClearStencil(call);
            glClearDepthf(1);
        }
        context.Swap();
    }
    const Transfer transfer = ReceiveTransfer(host);
    EXPECT_EQ(transfer.chunkLengths.size(), 3U);
    EXPECT_TRUE(transfer.contents == FetchSnapshot());
    // The file behind a streamed snapshot may go a little after its last chunk has arrived, hence
    // the wait. The kept one was removed by the fetch above.
    EXPECT_TRUE(WaitFor([&] { return Leftovers(device).empty(); }));
}

TEST_F(RenderedSnapshotTest, WaitsForASecondContextThatHasJoined)
{
    const HeadlessContext second(display, kSize);
    // Making the second context left it current on this thread. It has to be given up before
    // another thread can take it.
    context.MakeCurrent();
    // Runs one frame of the second context on a thread of its own. get() waits for the thread to
    // end, so the frames of the two contexts come in a fixed order, and the release lets the next
    // call's thread take the context.
    const auto onSecondContext = [&](auto work) {
        std::async(std::launch::async, [&] {
            second.MakeCurrent();
            work();
            second.Swap();
            second.Release();
        }).get();
    };
    StartSnapshot(context, kKeep);
    // An empty frame is enough: its swap makes the second context part of the snapshot.
    onSecondContext([] {});
    glClearStencil(1);
    context.Swap();
    // A second frame of the first context, while the other still owes one. It must neither end the
    // snapshot nor get into its file.
    glClearStencil(2);
    context.Swap();
    EXPECT_THAT(host.TakeAll(kTokenDCAPFile), IsEmpty());

    // The frame that the second context owed. Its depth clear is the mark by which it is found in
    // the file.
    onSecondContext([] { glClearDepthf(0); });
    context.Swap();
    const std::vector<uint32_t> ids = RecordIds(FetchSnapshot());
    EXPECT_THAT(ids, testing::Contains(CallOf(Entry::glClearStencil)).Times(1)) << "only the first frame belongs";
    EXPECT_THAT(ids, testing::Contains(CallOf(Entry::glClearDepthf)));
    EXPECT_THAT(ids, testing::Contains(kTokenDriverRecord).Times(3)) << "start, join and return";
}

TEST_F(RenderedSnapshotTest, IsRefusedWithoutAPlaceForItsFileAndTakenOnceThereIsOne)
{
    std::filesystem::remove(folder);
    RequestSnapshot(host, IdOf(context), kKeep);
    context.Swap();
    EXPECT_EQ(host.Take(kTokenSnapshotRefused).header.argument, IdOf(context));

    std::filesystem::create_directory(folder);
    // Nothing was requested since the refusal, so this swap must not begin a snapshot: a refused
    // request is dropped, not kept for later.
    context.Swap();
    EXPECT_THAT(Leftovers(device), IsEmpty());
    StartSnapshot(context, kKeep);
    context.Swap();
    EXPECT_THAT(FetchSnapshot(), testing::Not(IsEmpty()));
}

TEST_F(RenderedSnapshotTest, AStreamedOneWhoseTransferCannotBeginIsRefusedAndTheNextOneDeliveredWhole)
{
    using Refusals = std::vector<Refusal>;
    using RefusalsFor = std::function<Refusals(int file)>;
    // What is refused depends on the descriptor of the snapshot's file, which is known only once
    // the snapshot has begun. So each case holds a function of it and not a fixed list.
    const struct
    {
        const char* what;
        RefusalsFor refusals;
    } cases[] = {
        {"no thread for the transfer",
         [](int) {
             // A C library may start a thread through either call, so both are refused.
             return Refusals{{SYS_clone3, EAGAIN}, {SYS_clone, EAGAIN}};
         }},
        {"a file whose size cannot be read",
         [](int file) {
             // Refused only where the first argument is this descriptor, so that seeking in other
             // files goes on working.
             return Refusals{{SYS_lseek, ESPIPE, Argument(0, static_cast<uint64_t>(file))}};
         }},
    };
    // A streamed snapshot of one frame, taken on a thread of its own, whose swap that ends it is made under the
    // refusals for the snapshot's file. False when they cannot be had.
    const auto takeSnapshot = [&](const RefusalsFor& refusalsFor) {
        // A context can be current on one thread at a time, so this thread gives it up first and
        // takes it back once get() has returned.
        context.Release();
        const bool refused = std::async(std::launch::async, [&] {
                                 context.MakeCurrent();
                                 StartSnapshot(context, kStream);
                                 glClearStencil(1);
                                 // Has to come between the start, which opens the file, and the
                                 // swap, which ends the snapshot and sets off the transfer. With
                                 // no file open, at(0) throws, and get() passes that on to the
                                 // test.
                                 const bool made = RefuseOnThisThread(refusalsFor(OpenFiles(device).at(0).descriptor));
                                 context.Swap();
                                 context.Release();
                                 return made;
                             }).get();
        context.MakeCurrent();
        return refused;
    };
    for (const auto& [what, refusals] : cases)
    {
        SCOPED_TRACE(what);
        if (!takeSnapshot(refusals))
            GTEST_SKIP() << "system calls cannot be refused here";
        EXPECT_EQ(host.Take(kTokenSnapshotRefused).header.argument, IdOf(context));
        EXPECT_THAT(host.TakeAll(kTokenFileBegin), IsEmpty());
        EXPECT_THAT(Leftovers(device), IsEmpty());

        // The same steps with nothing refused. A whole transfer now shows that the refused one
        // left nothing behind that stands in the way of the next.
        ASSERT_TRUE(takeSnapshot([](int) { return Refusals{}; }));
        // Nothing is drawn in this frame, so no render target records follow the swap.
        EXPECT_THAT(RecordIds(ReceiveTransfer(host).contents),
                    ElementsAre(kTokenDriverRecord, CallOf(Entry::glClearStencil), CallOf(Entry::eglSwapBuffers)));
        EXPECT_THAT(host.TakeAll(kTokenSnapshotRefused), IsEmpty());
        EXPECT_TRUE(WaitFor([&] { return Leftovers(device).empty(); }));
    }
}

TEST_F(RenderedSnapshotTest, AKeptOneWhoseHostVanishesInMidCaptureIsOnTheDeviceWhole)
{
    host.Set(kTokenSetFrameCount, 2);
    StartSnapshot(context, kKeep);
    DrawCoveringTriangle();
    // Goes in the middle of the first of two frames, after a draw and before a stencil clear. Both
    // calls have to be in the file.
    host.Vanish();
    glClearStencil(1);
    context.Swap();
    EXPECT_THAT(device.Files(), testing::SizeIs(1)) << "the capture goes on";
    DrawCoveringTriangle();
    context.Swap();

    const std::vector<std::filesystem::path> files = device.Files();
    ASSERT_THAT(files, testing::SizeIs(1));
    EXPECT_THAT(files[0].filename().string(), testing::MatchesRegex("[0-9a-f]+\\.KVR\\.tmp"));
    // Both frames draw into the same target, and one render target record is expected for the two
    // of them.
    EXPECT_THAT(RecordIds(ReadFile(files[0])),
                ElementsAre(kTokenDriverRecord, CallOf(Entry::glDrawArrays), CallOf(Entry::glClearStencil),
                            CallOf(Entry::eglSwapBuffers), CallOf(Entry::glDrawArrays), CallOf(Entry::eglSwapBuffers),
                            kTokenRenderTargetRecord, kTokenRenderTargetSwitches));
}

TEST_F(RenderedSnapshotTest, AKeptOneWhoseHostGoesOnceItHasBegunIsTheFileOfOneWhoseHostStays)
{
    const auto takeSnapshot = [&](TestHost& by, bool hostGoes) {
        RequestSnapshot(by, IdOf(context), kKeep);
        // One delimiter of each kind, so that the snapshot begins whichever of them counts: at
        // this flush when the host has chosen flushes, at the swap under the automatic choice.
        glFlush();
        context.Swap();
        ASSERT_EQ(by.Take(kTokenSnapshotStarted).header.argument, IdOf(context));
        if (hostGoes)
            by.Vanish();

        // Of the rarest recurring calls, the flush and the swap, the automatic choice takes the swap.
        for (int frame = 0; frame < 3; ++frame)
        {
            // Three rounds make three flushes and three swaps, as many as the frame count either
            // way, so the snapshot has ended when this returns.
            DrawCoveringTriangle();
            glClearStencil(frame);
            DrawCoveringTriangle();
            glFlush();
            context.Swap();
        }
    };
    const struct
    {
        const char* what;
        uint32_t automatic;
        uint32_t delimiters;
    } cases[] = {
        {"the automatic choice", 1, kFrameKindSwapBuffers},
        {"the host's choice", 0, kFrameKindFlush},
    };
    UseColorProgram(kRed);
    std::optional<TestHost> next;
    for (const auto& [what, automatic, delimiters] : cases)
    {
        SCOPED_TRACE(what);
        // The second snapshot of each case uses up its host. The first case has the fixture's, and
        // the next one that which the end of the loop connects.
        TestHost& current = next ? *next : host;
        current.Set(kTokenSetAutoDelimiter, automatic);
        current.Set(kTokenSetFrameDelimiters, delimiters);
        // Then only a snapshot that had lost its start could take these frames for late ones.
        current.Set(kTokenSetAutoDelimiterPeriod, std::chrono::milliseconds(std::chrono::hours(1)).count());
        current.Set(kTokenSetFrameCount, 3);
        RequestScreenshots(current);

        // The one whose host stays is the measure for the other. Its file and its screenshot are
        // both taken away, so that what is left over later can only come from the second snapshot.
        takeSnapshot(current, false);
        const std::vector<uint8_t> stayed = FetchSnapshot(current);
        std::filesystem::remove(current.Take(kTokenScreenshotFile).As<ScreenshotFile>().path);

        takeSnapshot(current, true);
        const std::vector<std::filesystem::path> left = Leftovers(device);
        ASSERT_THAT(left, testing::SizeIs(1)) << "a screenshot that nobody was told of is removed";
        EXPECT_THAT(left[0].filename().string(), testing::MatchesRegex("[0-9a-f]+\\.KVR\\.tmp")) << "it has ended";
        const std::vector<uint8_t> gone = ReadFile(left[0]);
        std::filesystem::remove(left[0]);
        // Compared by frame first, since a failure here names the calls that differ, where the
        // comparison of bytes gives only the two sizes.
        EXPECT_THAT(FramesOf(RecordIds(gone)), ElementsAreArray(FramesOf(RecordIds(stayed))));
        EXPECT_TRUE(gone == stayed) << gone.size() << " bytes, where the host that stayed got " << stayed.size();
        next.emplace();
    }
}

TEST_F(RenderedSnapshotTest, AHostThatVanishesInMidTransferLeavesNoFile)
{
    // The choice of context outlasts a host. The next one reads only when told to.
    RequestSnapshot(host, IdOf(context), kStream);
    host.Vanish();
    // A bare connection and not a TestHost, so that nothing is read from it until the thread below
    // does.
    const int socket = ConnectOverTcp();
    const ZYVSTREAMHeader start = {kTokenStartCapture, 0, 0};
    ASSERT_EQ(send(socket, &start, sizeof(start), MSG_NOSIGNAL), std::ssize(BytesOf(start)));
    // The start may be handled after any number of swaps. The request of the host that left still
    // stands, so a file appears at the first swap that finds the capture started.
    ASSERT_TRUE(WaitFor([&] {
        context.Swap();
        return !device.Files().empty();
    }));

    // More than the socket's buffers hold.
    std::vector<uint8_t> bulk(64 << 20);
    // Asks the driver for its own entry that writes a record into the running capture, which makes
    // the file large without millions of calls.
    const auto writeRecord = reinterpret_cast<ZyvDriver::Prototype<Entry::kDrvWriteStreamRecord>*>(
        ZyvDriverGetEntry(CallOf(Entry::kDrvWriteStreamRecord)));
    writeRecord(0, 0, bulk.data(), static_cast<uint32_t>(bulk.size()));

    constexpr ssize_t kSomeChunks = 200000;
    // Takes 200000 bytes of a file of more than 67 million and closes the socket, so the transfer
    // is cut off well before its end. It runs on its own thread while this one makes the swap that
    // ends the snapshot.
    auto reading = std::async(std::launch::async, [&] {
        const ssize_t received = recv(socket, bulk.data(), kSomeChunks, MSG_WAITALL);
        close(socket);
        return received;
    });
    context.Swap();
    EXPECT_EQ(reading.get(), kSomeChunks);
    // By now the socket is closed, as get() has waited for that. The file goes once the transfer
    // has noticed.
    EXPECT_TRUE(WaitFor([&] { return Leftovers(device).empty(); }));

    // The rest of the broken transfer must not reach whoever connects next.
    TestHost next;
    EXPECT_THAT(next.TakeAll(kTokenFileEnd), IsEmpty());
}

// An application whose every frame flushes twice before its swap. The automatic choice takes the swap, the call
// that recurs least; the host chooses the flush.
class SnapshotDelimiterSwitchTest : public RenderedSnapshotTest, public testing::WithParamInterface<const char*>
{
protected:
    // In order: draw, stencil clear, flush, draw, flush, stencil clear, swap.
    static constexpr int kCallsInFrame = 7;
    // The draw, the stencil clear and the flush itself.
    static constexpr int kCallsToFirstFlush = 3;

    // The parameter is the driver level. The flush chosen here counts only while the automatic
    // choice is off, as the base constructor leaves it.
    SnapshotDelimiterSwitchTest() : RenderedSnapshotTest(GetParam())
    {
        UseColorProgram(kRed);
        host.Set(kTokenSetFrameCount, 3);
        host.Set(kTokenSetFrameDelimiters, kFrameKindFlush);
    }

    // The next calls of the application, going on from where it is in its frame.
    void Render(int calls)
    {
        // The place in the frame outlasts the call, so Render(3) and then Render(4) make one whole
        // frame.
        for (int call = 0; call < calls; ++call, m_next = (m_next + 1) % kCallsInFrame)
        {
            switch (m_next)
            {
            case 0:
            case 3: DrawCoveringTriangle(); break;
            case 1:
            case 5: glClearStencil(m_next); break;
            case 2:
            case 4: glFlush(); break;
            default: context.Swap();
            }
        }
    }
    // At the start of a frame this makes no call, since (7 - 0) % 7 is 0. From place 3 it makes
    // the 4 calls that are left.
    void RenderToEndOfFrame() { Render((kCallsInFrame - m_next) % kCallsInFrame); }

    // A kept snapshot requested at the start of a frame, which the first `delimiter` of the frame begins.
    // `whileItRuns` is done once the host has been told that it has begun, and may render.
    std::vector<uint8_t> TakeSnapshot(FrameKind delimiter, const std::function<void()>& whileItRuns = {})
    {
        // A snapshot may leave the application in mid-frame. Starting each from the same place is
        // what lets two of them be compared byte for byte.
        RenderToEndOfFrame();
        RequestSnapshot(host, IdOf(context), kKeep);
        // Stops right at the delimiter that begins the snapshot, so that `whileItRuns` starts with
        // nothing recorded after it: 3 calls to the first flush, or 7 to the swap.
        Render(delimiter == kFrameKindFlush ? kCallsToFirstFlush : kCallsInFrame);
        host.Take(kTokenSnapshotStarted);
        if (whileItRuns)
            whileItRuns();

        // The application goes on until the file is announced. One that never came would fail the test.
        for (int frame = 0; frame < 400 && !host.Has(kTokenDCAPFile); ++frame)
            Render(kCallsInFrame);
        return FetchSnapshot();
    }

private:
    // The place in the frame of the call to make next, from 0 to 6.
    int m_next = 0;
};

ptrdiff_t CallsIn(Bytes file, Entry entry)
{
    return std::ranges::count(RecordIds(file), CallOf(entry));
}

// For the message of a failed comparison. The counts tell whether a file was split by the wrong
// delimiter.
std::string Describe(Bytes file)
{
    return std::to_string(CallsIn(file, Entry::eglSwapBuffers)) + " swaps, " +
           std::to_string(CallsIn(file, Entry::glFlush)) + " flushes, " + std::to_string(file.size()) + " bytes";
}

void ExpectSameFrames(Bytes taken, Bytes expected)
{
    EXPECT_THAT(FramesOf(RecordIds(taken)), ElementsAreArray(FramesOf(RecordIds(expected))));
    EXPECT_TRUE(std::ranges::equal(taken, expected)) << Describe(taken) << ", for " << Describe(expected);
}

TEST_P(SnapshotDelimiterSwitchTest, OneAfterTheAutomaticDelimiterIsSwitchedOffAndOnHoldsItsFrames)
{
    host.Set(kTokenSetAutoDelimiter, 1);
    const std::vector<uint8_t> bySwaps = TakeSnapshot(kFrameKindSwapBuffers);
    // The snapshot asks for three frames, so the count of its delimiter is three.
    EXPECT_EQ(CallsIn(bySwaps, Entry::eglSwapBuffers), 3);

    host.Set(kTokenSetAutoDelimiter, 0);
    // Begun at the first flush of a frame, it ends three flushes later, at the second one of the
    // next frame, which is one and a half of the application's frames.
    EXPECT_EQ(CallsIn(TakeSnapshot(kFrameKindFlush), Entry::glFlush), 3);

    // The application goes on while its host reads the file.
    Render(10 * kCallsInFrame);
    // Back to the first setting: the snapshot has to equal the first one, whatever was counted
    // while the flush was in force.
    host.Set(kTokenSetAutoDelimiter, 1);
    ExpectSameFrames(TakeSnapshot(kFrameKindSwapBuffers), bySwaps);
}

TEST_P(SnapshotDelimiterSwitchTest, OneSentTheAutomaticSwitchWhileItRunsHoldsTheFramesOfTheDelimiterItBeganWith)
{
    // Indexed by the value sent for the automatic choice, as is `asBegun`.
    constexpr FrameKind kDelimiterWith[] = {kFrameKindFlush, kFrameKindSwapBuffers};  // the automatic choice off, on
    std::vector<uint8_t> asBegun[2];
    // Two undisturbed snapshots first, one for each setting, as the measure for those below.
    for (const uint32_t automatic : {1U, 0U})
    {
        host.Set(kTokenSetAutoDelimiter, automatic);
        asBegun[automatic] = TakeSnapshot(kDelimiterWith[automatic]);
    }
    for (const uint32_t automatic : {1U, 0U})
    {
        SCOPED_TRACE(automatic == 1 ? "begun with the automatic choice" : "begun with the host's flush");
        host.Set(kTokenSetAutoDelimiter, automatic);
        const uint32_t switched = 1 - automatic;
        // The switch is sent once the snapshot has begun, and the file must be the same as without
        // it.
        ExpectSameFrames(TakeSnapshot(kDelimiterWith[automatic], [&] { host.Set(kTokenSetAutoDelimiter, switched); }),
                         asBegun[automatic]);

        // Once it has ended, the switch has taken effect.
        ExpectSameFrames(TakeSnapshot(kDelimiterWith[switched]), asBegun[switched]);
    }
}

TEST_P(SnapshotDelimiterSwitchTest, OneThatATraceStartsDuringHoldsTheFramesOfTheDelimiterItBeganWith)
{
    host.Set(kTokenSetAutoDelimiter, 1);
    const std::vector<uint8_t> asBegun = TakeSnapshot(kFrameKindSwapBuffers);

    // A report period has just begun, so that the trace's start chooses from the snapshot's own calls: with
    // two flushes and one swap so far, it takes the flush.
    host.Sync();
    ExpectSameFrames(TakeSnapshot(kFrameKindSwapBuffers,
                                  [&] {
                                      // Goes past both flushes and stops before the stencil clear
                                      // and the swap, so the trace starts within the first of the
                                      // snapshot's three frames.
                                      Render(5);
                                      host.Command(kTokenScopeMetric, 0, BytesOf(ScopeMetricCommand{.add = 1}));
                                      host.Set(kTokenScopeStart, kScopeModeRenderingStages);
                                  }),
                     asBegun);
    host.Command(kTokenScopeStop);
}

// The kinds of call that began the frames of a trace, as its host reads them, and how many frames each began.
std::map<uint32_t, int> FrameBeginnings(const std::vector<Token>& buffers)
{
    std::map<uint32_t, int> beginnings;
    for (const Token& buffer : buffers)
    {
        // Each buffer starts with a header that is no part of the stream, so it is cut off before
        // the rest is decoded.
        for (const uint32_t marker :
             FrameMarkers(ProcessScopeStream(Bytes(buffer.payload).subspan(sizeof(GPUScopeAPIBufferHeader)))))
        {
            // A marker of 0 begins no frame. From the others the flag bit is taken away, which
            // leaves the kind of call to count by.
            if (marker != 0)
                ++beginnings[marker & ~ZyvDriver::kScopeFrameMarker];
        }
    }
    return beginnings;
}

// A trace that runs through the snapshot and stops in it counts its frames as the snapshot does, whatever the host
// sends meanwhile: two frames for each of the application's.
TEST_P(SnapshotDelimiterSwitchTest, ATraceThatItOverlapsEndsItsFramesByTheDelimiterItBeganWith)
{
    constexpr int kFramesInSnapshot = 5;
    // Gives 20 frames. The trace takes 5 of the application's, 10 by flushes, and at most one more
    // while it stops, 12 in all, so the snapshot is still running then.
    host.Set(kTokenSetFrameCount, 4 * kFramesInSnapshot);  // outlasts the trace
    host.Command(kTokenScopeMetric, 0, BytesOf(ScopeMetricCommand{.add = 1}));
    for (const DelimiterSwitch& change : kDelimiterSwitches)
    {
        SCOPED_TRACE(change.what);
        host.Set(kTokenScopeStart, kScopeModeRenderingStages);
        Render(2 * kCallsInFrame);
        TakeSnapshot(kFrameKindFlush, [&] {
            host.Set(change.token, change.value);
            Render(kFramesInSnapshot * kCallsInFrame);
            host.Command(kTokenScopeStop);
            // The trace stops at some later call and not at once. Going on call by call, for one
            // frame at most, ends the rendering as soon as the host has been told.
            for (int call = 0; call < kCallsInFrame && !host.Has(kTokenScopeStopped); ++call)
                Render(1);
        });
        const std::map<uint32_t, int> beginnings = FrameBeginnings(host.TakeAll(kTokenScopeBuffer));
        EXPECT_EQ(host.TakeAll(kTokenScopeStopped).size(), 1U);
        EXPECT_EQ(beginnings.count(kFrameKindSwapBuffers), 0U) << testing::PrintToString(beginnings);
        // Two flushes in each of the 5 frames make 10. The trace also ran before the snapshot and
        // a little beyond the 5 frames, so there may be more.
        EXPECT_GE(beginnings.contains(kFrameKindFlush) ? beginnings.at(kFrameKindFlush) : 0, 2 * kFramesInSnapshot)
            << testing::PrintToString(beginnings);

        // Back to the settings the constructors made, so that each change is tried from the same
        // start.
        host.Set(kTokenSetFrameDelimiters, kFrameKindFlush);
        host.Set(kTokenSetAutoDelimiter, 0);
    }
}

// Runs each test of the suite twice, with ZYV_DRIVER_LEVEL at 2 and at 3.
INSTANTIATE_TEST_SUITE_P(Levels, SnapshotDelimiterSwitchTest, testing::Values("2", "3"));

TEST_F(RenderedSnapshotTest, AnswersItsHostWhenTheNamesThatComeNextAreTaken)
{
    // Links under the final names of both files, from the snapshot's own number on, to a file elsewhere.
    constexpr uint32_t kNumbersPlanted = 200;
    const TemporaryFolder elsewhere;
    const Victim target(elsewhere.Path() / "target", "reached through the links");
    const auto plantLinks = [&](uint32_t first) {
        std::vector<std::filesystem::path> links;
        for (uint32_t number = first; number < first + kNumbersPlanted; ++number)
        {
            for (const char* suffix : {kSnapshotSuffix, kScreenshotSuffix})
                std::filesystem::create_symlink(target.Path(), links.emplace_back(folder / NameOf(number, suffix)));
        }
        return links;
    };
    RequestScreenshots(host);

    for (const uint32_t delivery : {kKeep, kStream})
    {
        SCOPED_TRACE(delivery == kKeep ? "kept" : "streamed");
        StartSnapshot(context, delivery);
        // The number is read from the file that the running snapshot has open, so the links can
        // only be made after the start. They have to be there before the swap, which ends the
        // snapshot and calls for the final names.
        const std::vector<std::filesystem::path> links = plantLinks(NumberOf(device.Files().at(0)));
        glClearStencil(1);
        context.Swap();

        EXPECT_THAT(AnnouncedScreenshots(host), ElementsAre("")) << "said to be missing";
        // A kept snapshot needs its final name and is refused without it. A streamed one travels
        // over the connection, so it still arrives.
        if (delivery == kKeep)
            EXPECT_EQ(host.Take(kTokenSnapshotRefused).header.argument, IdOf(context));
        else
            EXPECT_THAT(RecordIds(ReceiveTransfer(host).contents), testing::Contains(CallOf(Entry::glClearStencil)));
        // is_symlink looks at the link and does not follow it, so a file written over a link would
        // lower the count.
        const auto isLink = [](const std::filesystem::path& link) { return std::filesystem::is_symlink(link); };
        EXPECT_EQ(std::ranges::count_if(links, isLink), std::ssize(links)) << "nothing replaced a link";
        // Removes the links and not what they point to. Left in place, they would count as
        // leftovers.
        std::ranges::for_each(links, [](const std::filesystem::path& link) { std::filesystem::remove(link); });
        EXPECT_TRUE(WaitFor([&] { return Leftovers(device).empty(); }));
        EXPECT_THAT(host.TakeAll(kTokenDCAPFile), IsEmpty());
    }
    // Checked after both deliveries, so that neither has written through a link.
    target.ExpectUnchanged();
}

}  // namespace
}  // namespace ZyvTest
