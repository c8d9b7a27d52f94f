/*
 * Builds streams of wire frames such as a shim sends, from which the host-connection fuzzer
 * starts. Every seed opens with the same identification, whose process id 7 is the one for which
 * the fuzzer's host enables its metric. The tokens under test follow in frames of their own.
 */
#include "tests/fuzz/Seeds.h"
#include "tests/host/collector/Wire.h"
#include "tests/host/scope/ScopeStreamBuilder.h"

using namespace ZyvStream;
using namespace ZyvTest;

namespace
{

ByteVector Activity(uint32_t id, uint32_t context)
{
    // The context id doubles as the swap count, so contexts 1, 2 and 3 report different numbers.
    return MakeToken(id, context, BytesOf(ContextActivity{.windowSwaps = context, .time = 1, .frameCount = 2}));
}

// A draw id of 1 opens a new frame, and a higher one goes on with the frame before it.
ByteVector Frame(uint32_t firstDrawId)
{
    ScopeStreamBuilder stream({.scopeMode = kScopeModeDrawcalls});
    stream.FrameBoundary().Surface().Data(WyxGpuScopeMarkerCmdFlush);
    stream.Drawcall(WyxGpuScopeStageRender, WyxGpuScopeDrawtypeBegin, 0, {1});
    stream.Drawcall(WyxGpuScopeStageRender, WyxGpuScopeDrawtypeDraw, firstDrawId, {2});
    return ScopeBufferToken(1, stream.Bytes());
}

}  // namespace

// An identification, then a frame with tokens of one kind.
std::vector<ByteVector> MakeSeeds()
{
    const CounterValue counter = {.list = kPeriodicCounters, .valueType = kCounterFloat};
    // The two file names lie below /dev/null, the fuzzer's device root, where no file can exist.
    const ByteVector contents[] = {
        MakeToken(kTokenVersions, 7, BytesOf(Versions{})),
        MakeToken(kTokenCapabilities, 7, BytesOf(Capabilities{})),
        MakeToken(kTokenLegacyContextInfo, 1, BytesOf(Versions{})),
        MakeToken(kTokenContextInfo, 1, BytesOf(ContextInfo{.threadId = 1})),
        Join({Activity(kTokenContextActivity, 1), Activity(kTokenContextActivity, 2),
              Activity(kTokenLegacyContextActivity, 3)}),
        Join({MakeToken(kTokenCounterValue, 1, BytesOf(counter)), MakeToken(kTokenMetricValue, 1, BytesOf(counter))}),
        MakeToken(kTokenFrameTime, 1, BytesOf(FrameRate{.framesPerSecond = 60})),
        MakeToken(kTokenInfoLog, 1, BytesOf(CompileCheckReply{})),
        FileToken<SnapshotFile>(kTokenDCAPFile, "/dev/null/data/data/app/1a.KVR.tmp"),
        FileToken<ScreenshotFile>(kTokenScreenshotFile, "/dev/null/sdcard/1a.KVR.bmp"),
        ScopeBufferToken(1, BinnedFrameStream({.scopeMode = kScopeModeDrawcalls}).Bytes()),
        Join({ScopeBufferToken(1, EveryPacketStream({}).Bytes()), MakeToken(kTokenScopeStopped)}),
    };
    const ByteVector identification = MakeFrame(IdentificationToken(7, "app"));
    std::vector<ByteVector> seeds;
    for (const ByteVector& tokens : contents)
        seeds.push_back(Join({identification, MakeFrame(tokens)}));

    // A frame that goes on after a poll, in a token that spans two wire frames.
    const ByteVector rest = Join({Frame(2), Frame(1)});
    // The draw ids arrive as 1, then 2 and 1: the 2 continues the frame begun before the poll, and
    // the last 1 opens another. The cut needs more than 20 bytes in `rest`.
    seeds.push_back(Join(
        {identification, MakeFrame(Frame(1)), MakeFrame(Bytes(rest).first(20)), MakeFrame(Bytes(rest).subspan(20))}));
    return seeds;
}
