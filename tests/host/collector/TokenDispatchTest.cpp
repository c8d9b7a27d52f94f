/*
 * Drives the host's side of a connection token by token and checks what comes of it. Tests build
 * tokens from records, hand them to Dispatch, and then look at the events taken from the recorder,
 * the contexts in the connection's record, the requests that reached the shim's end, the files
 * left on disk, or the batches of captured buffers. Taking the events also clears them, so each
 * check sees only what came since the one before.
 */
#include "tests/host/collector/PairedConnection.h"
#include "tests/host/scope/ScopeStreamBuilder.h"
#include "tests/support/Environment.h"

#include <bit>
#include <fstream>

using namespace ZyvProfiler;
using namespace ZyvStream;
using namespace ZyvTest;
using namespace testing;

namespace
{

using TokenDispatch = PairedConnection;

// Cuts the record to `length` bytes, which must not exceed its size. The header gets the cut
// length, so the token stays well formed and only the record in it is short.
template <typename Record>
ByteVector TokenOf(uint32_t id, uint32_t argument, const Record& record, size_t length = sizeof(Record))
{
    return MakeToken(id, argument, BytesOf(record).first(length));
}

// The value is raw bits, and the type says how the host is to read them. The events list process,
// context, group, counter, window and value, as in "metric 7 99 2 3 500 16".
CounterValue Counter(uint32_t type, uint64_t value, uint32_t list = kPeriodicCounters)
{
    return {.list = list, .windowUs = 500, .group = 2, .counter = 3, .valueType = type, .value = value, .context = 99};
}

// The size is what the record claims of itself, not how many bytes are sent; TokenOf cuts those
// separately. The fields are filled whatever the size, so reading past a claimed end gives a
// number where 0 is expected.
ContextActivity Activity(uint32_t size)
{
    return {.size = size,
            .drawCount = 1,
            .windowSwaps = 2,
            .offscreenSwaps = 3,
            .time = 4,
            .frameCount = 9,
            .handle = 99,
            .delimiterMask = 8};
}

TEST_F(TokenDispatch, ReportsWhatEachTokenCarriesAndIgnoresItWhenItIsAnyShorter)
{
    StartTrace();
    const uint32_t half = std::bit_cast<uint32_t>(0.5F);
    const uint64_t quarter = std::bit_cast<uint64_t>(0.25);
    // U32 keeps the low half of the value, so 0xFF00000010 gives 16, and a percentage is
    // multiplied by 100. Types 0x72000005 and 0x72000006 do the same with a double, giving 0.25
    // and 25, while 0x72000007 gives 0. kTokenMetricValue takes its context from the token's
    // argument, 5, not from the record's 99. Records that end before their context handle report
    // context 0.
    const struct
    {
        ByteVector token;
        EventRecorder::Events events;
    } cases[] = {
        {TokenOf(kTokenCounterValue, 5, Counter(kCounterU32, 0xFF00000010)), {"metric 7 99 2 3 500 16"}},
        {TokenOf(kTokenCounterValue, 5, Counter(kCounterU64, 1ULL << 32)), {"metric 7 99 2 3 500 4.29497e+09"}},
        {TokenOf(kTokenCounterValue, 5, Counter(kCounterFloat, half)), {"metric 7 99 2 3 500 0.5"}},
        {TokenOf(kTokenCounterValue, 5, Counter(kCounterPercentage, half)), {"metric 7 99 2 3 500 50"}},
        {TokenOf(kTokenCounterValue, 5, Counter(0x72000005, quarter)), {"metric 7 99 2 3 500 0.25"}},
        {TokenOf(kTokenCounterValue, 5, Counter(0x72000006, quarter)), {"metric 7 99 2 3 500 25"}},
        {TokenOf(kTokenCounterValue, 5, Counter(0x72000007, quarter)), {"metric 7 99 2 3 500 0"}},
        {TokenOf(kTokenCounterValue, 5, Counter(kCounterU32, 1, kRenderCallCounters)), {}},
        {TokenOf(kTokenMetricValue, 5, Counter(kCounterU32, 1), 56), {"value 7 5", "metric 7 5 2 3 500 1"}},
        {TokenOf(kTokenFrameTime, 1, FrameRate{.framesPerSecond = 60, .context = 99}), {"rate 7 99 60"}},
        {TokenOf(kTokenFrameTime, 1, FrameRate{.size = 12, .framesPerSecond = 60}, 12), {"rate 7 0 60"}},
        {TokenOf(kTokenContextActivity, 1, Activity(56)), {"value 7 99", "activity 7 99 1 2 3 4 9 8"}},
        {TokenOf(kTokenContextActivity, 1, Activity(48), 48), {"value 7 99", "activity 7 99 1 2 3 4 9 0"}},
        {TokenOf(kTokenContextActivity, 1, Activity(40), 40), {"activity 7 0 1 2 3 4 9 0"}},
        {TokenOf(kTokenInfoLog, 0, CompileCheckReply{.requestId = 6}, 8), {"block 7 6 8"}},
        {TokenOf(kTokenCapabilities, 0, uint32_t{12}), {"capability 7 12"}},
        {ScopeBufferToken(1, ScopeStreamBuilder().Bytes()), {"buffer 7"}},
        {IdentificationToken(kPid, "again"), {"connected 7 again Renderer"}},
        {TokenOf(kTokenScopeStart, 0, Setting{}), {}},
    };
    for (const auto& c : cases)
    {
        const Token token = *FirstToken(c.token);
        const size_t contexts = record.contexts.size();
        // Tries every shorter payload under a header that matches it, then the whole token without
        // its last byte, whose header still claims the full length. Neither kind may report
        // anything or announce a context.
        for (size_t length = 0; length < token.payload.size(); ++length)
            Dispatch(MakeToken(token.header.id, token.header.argument, token.payload.first(length)));
        Dispatch(token.whole.first(token.whole.size() - 1));
        EXPECT_THAT(events.Take(), IsEmpty()) << std::hex << token.header.id;
        EXPECT_EQ(record.contexts.size(), contexts) << std::hex << token.header.id;

        Dispatch(c.token);
        EXPECT_EQ(events.Take(), c.events);
    }
}

// Older shims end the record sooner.
TEST_F(TokenDispatch, AnnouncesAContextAtAnyLengthButItsThreadOnlyFromAWholeRecord)
{
    // The thread id counts once the record reaches up to handleLow. With one byte less it is
    // ignored, as is a thread id of 0 at any length.
    const size_t whole = offsetof(ContextInfo, handleLow);
    const struct
    {
        size_t length;
        uint32_t threadId;
        EventRecorder::Events events;
    } cases[] = {
        {0, 44, {}},
        {whole - 1, 44, {}},
        {whole, 0, {}},
        {whole, 44, {"value 7 44"}},
        {sizeof(ContextInfo), 44, {"value 7 44"}},
    };
    for (const auto& c : cases)
    {
        // The context has already been active when it is announced, so the zeros expected below
        // must hold for a known context too.
        Dispatch(TokenOf(kTokenContextActivity, 3, Activity(56)));
        events.Take();
        Dispatch(TokenOf(kTokenContextInfo, 3, ContextInfo{.threadId = c.threadId}, c.length));
        EXPECT_EQ(events.Take(), c.events) << c.length;
        EXPECT_THAT(record.contexts, ElementsAre(Pair(3, FieldsAre(0, 0, 0, 0, 0)))) << c.length;
    }

    // So a context that was announced briefly gets the settings of a trace.
    Dispatch(TokenOf(kTokenContextInfo, 5, ContextInfo{}, 8));
    // One request goes out for each known context, 3 and 5, although 5 was announced with only 8
    // bytes.
    connection.EnableOverrideSettings(kPid, kTokenSetAutoDelimiter, BytesOf(Setting{.value = 1}));
    EXPECT_THAT(shim.Drain(),
                ElementsAre(Request{kTokenSetAutoDelimiter, 3, 8, 1}, Request{kTokenSetAutoDelimiter, 5, 8, 1}));
}

TEST_F(TokenDispatch, ReadsUnterminatedTextsWithinTheirFields)
{
    // Both fields are filled to the last character, which leaves no terminator. Each text has to
    // end after 128 characters instead of running on, as from the name into the renderer.
    ProcessIdentification identification = {.pid = 8};
    std::fill_n(identification.name, kNameSize, 'n');
    std::fill_n(identification.renderer, kNameSize, 'r');
    Dispatch(TokenOf(kTokenProcessInfo, 0, identification));
    EXPECT_THAT(events.Take(), ElementsAre("connected 8 " + std::string(128, 'n') + " " + std::string(128, 'r')));
    EXPECT_EQ(connection.Renderer(), std::string(128, 'r'));
}

TEST_F(TokenDispatch, KeepsOnlyTheOptionalCapabilitiesAndReadsOldActivityRecordsByTheirSize)
{
    Dispatch(TokenOf(kTokenCapabilities, 0, Capabilities{}));
    EXPECT_THAT(events.Take(), SizeIs(9));
    EXPECT_TRUE(connection.HasCapability(0x09020013));
    EXPECT_FALSE(connection.HasCapability(0x0902000F));

    // All three send 32 bytes, and the size doubles as the context's key. At 16 only the draw
    // count is taken; at 24 also the swaps 2 and 3, with their sum 5 as the last value; at 32 the
    // time 4 as well.
    for (const uint32_t size : {16, 24, 32})
        Dispatch(TokenOf(kTokenLegacyContextActivity, size, Activity(size), 32));
    EXPECT_THAT(record.contexts, ElementsAre(Pair(16, FieldsAre(1, 0, 0, 0, 0)), Pair(24, FieldsAre(1, 2, 3, 0, 5)),
                                             Pair(32, FieldsAre(1, 2, 3, 4, 5))));
    EXPECT_THAT(events.Take(), IsEmpty());
}

TEST_F(TokenDispatch, APendingSnapshotIsCompleteAfterBothItsFiles)
{
    // The second round shows that a completed snapshot leaves nothing behind that would complete
    // the next one after a single file.
    for (int snapshot = 0; snapshot < 2; ++snapshot)
    {
        connection.StartCapture(kPid, kCaptureSnapshot, 0, false);
        Dispatch(FileToken<ScreenshotFile>(kTokenScreenshotFile, "b"));
        Dispatch(FileToken<SnapshotFile>(kTokenDCAPFile, "a"));
        EXPECT_THAT(events.Take(), ElementsAre("screenshot 7 b", "snapshot 7 a", "complete 7"));
    }
}

TEST_F(TokenDispatch, DeletesAnUnexpectedFileOnlyWhenAShimCanHaveLeftIt)
{
    // A file goes only if its name is hex digits followed by .KVR.tmp or .KVR.bmp and it lies
    // directly in one of the expected directories, such as /sdcard or the files directory of the
    // program that the connection named. So "photo", an empty stem, a further suffix, a deeper
    // directory, another program's directory, and ".." in the path or the program all keep the
    // file.
    const struct
    {
        const char* program;
        const char* path;
        bool deleted;
    } cases[] = {
        {"app", "/sdcard/1a2b.KVR.tmp", true},
        {"app", "/data/vendor/gpu/ff.KVR.bmp", true},
        {"app", "/sdcard/Android/data/app/files/1.KVR.tmp", true},
        {"app", "/data/data/other/1.KVR.tmp", false},
        {"app", "/sdcard/photo.KVR.tmp", false},
        {"app", "/sdcard/.KVR.tmp", false},
        {"app", "/sdcard/1a2b.tmp", false},
        {"app", "/sdcard/1a2b.KVR.tmp.bak", false},
        {"app", "/sdcard/deeper/1.KVR.tmp", false},
        {"app", "/sdcard/../etc/1.KVR.tmp", false},
        {"..", "/data/data/../1.KVR.tmp", false},
        {"../../etc", "/data/data/../../etc/2.KVR.tmp", false},
    };
    const DeviceRoot device;
    for (const auto& c : cases)
    {
        // Joined as strings because c.path is absolute: operator/ would drop the device root in
        // front of it.
        const std::filesystem::path path = device.Path().string() + c.path;
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(std::ofstream(path)) << path;
        // The program's name comes from the identification, so it has to arrive before the file
        // that is judged by it.
        Dispatch(IdentificationToken(kPid, c.program));
        Dispatch(FileToken<SnapshotFile>(kTokenDCAPFile, path.string()));
        EXPECT_EQ(std::filesystem::exists(path), !c.deleted) << c.path;
    }

    const std::filesystem::path link = device.Path() / "sdcard/2.KVR.bmp";
    // The target is a file that a case above left in place. exists() follows links, so the check
    // below holds only while the link and its target are both there.
    std::filesystem::create_symlink("1a2b.tmp", link);
    Dispatch(FileToken<ScreenshotFile>(kTokenScreenshotFile, link.string()));
    EXPECT_TRUE(std::filesystem::exists(link));
    EXPECT_THAT(log->Lines(), HasMessage("Unexpected snapshot screenshot received. Was snapshot cancelled?"));
}

TEST_F(TokenDispatch, EachBatchOfScopeBuffersHasOneHeaderWithTheClockOffset)
{
    const ByteVector token = ScopeBufferToken(1, ScopeStreamBuilder().Bytes());
    const auto microseconds = [](auto time) { return time.time_since_epoch() / std::chrono::microseconds(1); };
    const int64_t offset =
        microseconds(std::chrono::system_clock::now()) - microseconds(std::chrono::steady_clock::now());

    // One with bytes beyond its stream would be walked into as if they began the next chunk.
    const ByteVector padded = MakeToken(kTokenScopeBuffer, 1, Join({FirstToken(token)->payload, BytesOf(uint32_t{})}));

    StartTrace();
    Dispatch(token);
    // With no batch to fill, the swap drops what was collected, so the first round finds two
    // tokens and not three.
    connection.SwapCaptureBuffer(kPid, nullptr);
    CapturedBuffer batch;
    // In the second round tokens arrive while the batch still owns the lock from the first, so
    // receiving must not wait for that lock.
    for (int round = 0; round < 2; ++round)
    {
        Dispatch(token);
        Dispatch(padded);
        Dispatch(token);
        connection.SwapCaptureBuffer(kPid, &batch);
        ASSERT_TRUE(batch.lock.owns_lock());
        ByteReader reader({batch.data, batch.size});
        const CaptureHeader header = *reader.Read<CaptureHeader>();
        EXPECT_EQ(header.pid, kPid);
        // The clocks are read at different moments here and in the host, so the offsets may differ
        // by up to a minute, 60e6 microseconds.
        EXPECT_NEAR(static_cast<double>(header.clockOffsetUs), static_cast<double>(offset), 60e6);
        EXPECT_EQ(Join({reader.Rest()}), Join({token, token}));
    }
    // Nothing has arrived since the last swap, so the batch comes back empty and gives up the lock
    // it held.
    connection.SwapCaptureBuffer(kPid, &batch);
    EXPECT_EQ(batch.data, nullptr);
    EXPECT_FALSE(batch.lock.owns_lock());
}

// The process's connection breaks and comes back in mid-trace. The polls follow the new one, and hand over first what
// the old one received, even what it read after the new one had identified itself.
TEST_F(TokenDispatch, HandsOverWhatABrokenConnectionReceivedAheadOfWhatTheNewOneDid)
{
    const auto buffer = [](uint64_t context) { return ScopeBufferToken(context, ScopeStreamBuilder().Bytes()); };
    StartTrace();
    Dispatch(buffer(1));
    // Needs no socket, as tokens are dispatched to it directly. Identifying itself with the same
    // pid makes it the one that polls follow.
    ConnectionRecord& comeBack = connection.CreateConnectionRecord(kNoSocket);
    connection.DispatchToken(comeBack, IdentificationToken(kPid, "app"));
    Dispatch(buffer(2));
    connection.DispatchToken(comeBack, buffer(3));
    // A read that fails at once ends the old connection, which received buffer 2 after the new one
    // had identified itself. Its buffers must still come out, 1 and 2 ahead of 3.
    connection.ReceiveTokens(record, [](std::span<uint8_t>) { return false; });

    CapturedBuffer batch;
    connection.SwapCaptureBuffer(kPid, &batch);
    ByteReader reader({batch.data, batch.size});
    ASSERT_TRUE(reader.Read<CaptureHeader>());
    EXPECT_EQ(Join({reader.Rest()}), Join({buffer(1), buffer(2), buffer(3)}));
}

}  // namespace
