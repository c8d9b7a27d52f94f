/*
 * Builds the byte streams from which the host-commands fuzzer starts, each a run of headers with
 * their payloads. Script appends tokens to one buffer through chained calls, each function below
 * it assembles one scenario, and MakeSeeds collects the bytes. The fuzzer replays tokens in order,
 * so the application's steps must stand between the commands that are to affect them.
 */
#include "protocol/FrameKind.h"
#include "protocol/Tokens.h"
#include "tests/fuzz/HostCommandsInput.h"
#include "tests/fuzz/Seeds.h"
#include "tests/shim/overrides/Requests.h"
#include "tests/shim/support/FakeServices.h"

using namespace ZyvStream;
using namespace ZyvTest;

namespace
{

// The chained calls return the same object by reference, so a function that returns such a chain
// copies the script out of the temporary.
struct Script
{
    Script& Send(uint32_t id, Bytes payload = {}, uint32_t argument = kFirstContextId)
    {
        // The length is taken from the payload itself, so that the reader finds the next header
        // right behind it.
        const ZYVSTREAMHeader header = {id, static_cast<uint32_t>(payload.size()), argument};
        for (const Bytes part : {BytesOf(header), payload})
            bytes.insert(bytes.end(), part.begin(), part.end());
        return *this;
    }

    Script& Set(uint32_t id, uint32_t value) { return Send(id, BytesOf(Setting{.value = value})); }
    Script& Switch(uint32_t id, uint32_t on) { return Send(id, BytesOf(std::array{on, on})); }

    // Two frames, with the steps in between.
    Script& Frames(std::initializer_list<ApplicationStep> steps = {kStepDraw})
    {
        Send(kStepFrame);
        // The fuzzer reads no payload after a step, so one sent here would be taken for the next
        // header. Argument 0 picks the application's first program, and uniform location 0.
        for (const ApplicationStep step : steps)
            Send(step, {}, 0);
        return Send(kStepFrame);
    }

    std::vector<uint8_t> bytes;
};

Script Programs()
{
    constexpr Sources kGood = {"v", "f"};
    // The first context switch creates the second context and the later one goes back. The relink
    // and the recreation act on program 1, which has the override, so the last request names a
    // program that the application has already replaced.
    return Script()
        .Send(kTokenOverrideRequest, InstallRequest(1, kGood))
        .Frames({kStepSetUniforms, kStepSwitchContext, kStepUseProgram})
        .Send(kTokenOverrideRequest, InstallRequest(1, kGood))
        .Send(kTokenOverrideRequest, InstallRequest(kApplicationPrograms, {"?"}))
        .Frames({kStepSwitchContext, kStepSetUniforms, kStepRelink, kStepRecreateProgram})
        .Send(kTokenOverrideRequest, SwitchOffRequest(1));
}

// Needs no frames of its own, because the fuzzer ends each input with a frame, uniforms, a draw
// and another frame.
Script CompileChecks()
{
    return Script()
        .Send(kTokenCompileCheck, CheckRequest(1, {"v", "f", "c", "g", "t", "e"}))
        .Send(kTokenCompileCheck, CheckRequest(2, {"v", "!"}, kSeparableProgram))
        .Send(kTokenCompileCheck, CheckRequest(3, {"?"}));
}

// The metrics go on only after the counter and the periods are set, and off again after the
// frames. Snapshot continues from this script, so its capture starts with them already off.
Script Counters(CounterList list)
{
    return Script()
        .Send(kTokenCounterRequest,
              BytesOf(CounterCommand{.list = list, .enable = 1, .group = kCounterGroup, .counter = kU64Counter}))
        .Set(kTokenSetSamplePeriod, 0)
        .Set(kTokenFrameTime, 1)
        .Send(kTokenMetricsOn, BytesOf(MetricsOnCommand()))
        .Frames()
        .Send(kTokenMetricsOff);
}

Script Scope()
{
    // The delimiters are chosen before the scope starts. They name swaps and draws, while
    // kStepOtherDelimiters makes calls outside that mask: a clear, a flush and a finish.
    return Script()
        .Send(kTokenIdentify)
        .Set(kTokenSetAutoDelimiter, 0)
        .Set(kTokenSetFrameDelimiters, kFrameKindSwapBuffers | kFrameKindDraw)
        .Send(kTokenScopeMetric, BytesOf(ScopeMetricCommand{.add = 1}))
        .Set(kTokenScopeStart, kScopeModeDrawcalls)
        .Frames({kStepDraw, kStepOtherDelimiters})
        .Send(kTokenScopeStop);
}

Script Snapshot(uint32_t keepFile)
{
    // The frame count of 2 matches the two frames that Frames sends. The context switch between
    // the draws puts them into different contexts while the capture runs.
    return Counters(kRenderCallCounters)
        .Switch(kTokenCaptureTarget, 1)
        .Send(kTokenSelectCaptureContext)
        .Send(kTokenSnapshotContext, BytesOf(SnapshotContextCommand{.screenshot = 1}))
        .Set(kTokenSetFrameCount, 2)
        .Set(kTokenSetTimeGate, 1)
        .Send(kTokenStartCapture, BytesOf(StartCaptureCommand{.captureFrames = keepFile}))
        .Frames({kStepDraw, kStepSwitchContext, kStepDraw})
        .Send(kTokenEndCapture);
}

Script Switches(uint32_t first, uint32_t last)
{
    Script script;
    // Both ends are included, so 5 and 7 would run ids 5, 6 and 7. Each is switched off before the
    // next goes on, which leaves one switch at a time to act on the frames.
    for (uint32_t id = first; id <= last; ++id)
        script.Switch(id, 1).Frames({kStepRenderState, kStepDraw, kStepOtherDelimiters}).Switch(id, 0);
    return script.Send(kTokenSessionReset);
}

}  // namespace

std::vector<std::vector<uint8_t>> MakeSeeds()
{
    // WriteSeeds numbers its files by position here, so Programs becomes seed-0.
    return {Programs().bytes,
            CompileChecks().bytes,
            Counters(kPeriodicCounters).bytes,
            Scope().bytes,
            Snapshot(kKeepSnapshotFile).bytes,
            Snapshot(0).bytes,
            Switches(kTokenSkipEglCalls, kTokenFinishAfterSwap).bytes,
            Switches(kTokenSkipGlesCalls, kTokenDriverOptionA).bytes,
            Switches(kTokenForceCullOff, kTokenDriverOptionB2).bytes,
            Switches(kTokenControlBit3, kTokenForceCullFront).bytes};
}
