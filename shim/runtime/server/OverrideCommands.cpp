#include "shim/runtime/server/OverrideCommands.h"

#include "protocol/Tokens.h"
#include "shim/runtime/overrides/ProgramOverrideStore.h"
#include "shim/runtime/overrides/RequestQueue.h"
#include "shim/runtime/state/ContextRecords.h"

namespace ZyvShim
{

using namespace ZyvStream;

namespace
{

struct OverrideToken
{
    uint32_t id;
    Override bit;
};

constexpr OverrideToken kOverrideTokens[] = {
    {kTokenSkipGlesCalls, Override::SkipGlesCalls},
    {kTokenSkipArrayDraws, Override::SkipArrayDraws},
    {kTokenSkipElementDraws, Override::SkipElementDraws},
    {kTokenSkipBufferDraws, Override::SkipBufferDraws},
    {kTokenSkipClientMemoryDraws, Override::SkipClientMemoryDraws},
    {kTokenSkipColorClears, Override::SkipColorClears},
    {kTokenSkipDepthClears, Override::SkipDepthClears},
    {kTokenSkipStencilClears, Override::SkipStencilClears},
    {kTokenOverrideBit3, Override::Bit3},
    {kTokenSkipFinish, Override::SkipFinish},
    {kTokenSkipFlush, Override::SkipFlush},
    {kTokenForceCullOff, Override::CullOff},
    {kTokenForceCullAll, Override::CullAll},
    {kTokenForceCullBack, Override::CullBack},
    {kTokenForceCullFront, Override::CullFront},
    {kTokenForceTinyScissor, Override::TinyScissor},
    {kTokenForceTinyViewport, Override::TinyViewport},
    {kTokenForceBlendOff, Override::BlendOff},
    {kTokenForceStencilOff, Override::StencilOff},
    {kTokenForceStencilNever, Override::StencilNever},
    {kTokenForceDepthOff, Override::DepthOff},
    {kTokenForceDepthNever, Override::DepthNever},
    {kTokenForceNoColorWrites, Override::NoColorWrites},
    {kTokenForceMultisampleOff, Override::MultisampleOff},
    {kTokenProgramOverrides, Override::ProgramOverrides},
    {kTokenDriverOptionA, Override::DriverOptionA},
    {kTokenDriverOptionB1, Override::DriverOptionB1},
    {kTokenDriverOptionB2, Override::DriverOptionB2},
};

// From now on every call is wrapped, and the wrappers look at the override words.
void BeginHostOverride(ProfilerShimState& state)
{
    state.hostOverride = true;
    state.rehookPending = true;
}

void SwitchControl(ProfilerShimState& state, Control bit, bool on)
{
    state.requestedControl.Set(bit, on);
    if (bit == Control::DriverBit3)
        state.overrideDataPending = true;
    else if (on)
        BeginHostOverride(state);
}

void SwitchOverride(ProfilerShimState& state, Override bit, const Command& command)
{
    const bool on = bit == Override::DriverOptionA ? command.Value() != 0 : command.SwitchesOn();
    if (ProfilerContextState* const context = FindContextStateById(state, command.header.argument))
        context->requestedOverrides.Set(bit, on);

    switch (bit)
    {
    case Override::DriverOptionA: state.overrideDataPending = true; break;
    case Override::DriverOptionB1:
    case Override::DriverOptionB2: break;  // these reach the driver only along with other pending data
    case Override::ProgramOverrides:
        if (on)
        {
            state.overridesReceived = true;
            state.rehookPending = true;
        }
        break;
    default:
        if (on)
            BeginHostOverride(state);
    }
}

void QueueForFrameEnd(ProfilerShimState& state, ShimByteBuffer ProgramOverrideStore::*queue, const Command& command)
{
    if (state.programOverrides == nullptr)
        return;
    QueueRequest(state.programOverrides->*queue, command.header, command.payload);
    state.overrideDataPending = true;
}

}  // namespace

bool DispatchOverrideCommand(ProfilerShimState& state, const Command& command)
{
    switch (command.header.id)
    {
    case kTokenSkipEglCalls: SwitchControl(state, Control::SkipEglCalls, command.SwitchesOn()); return true;
    case kTokenSkipSwaps: SwitchControl(state, Control::SkipSwaps, command.SwitchesOn()); return true;
    case kTokenFinishAfterSwap: SwitchControl(state, Control::FinishAfterSwap, command.SwitchesOn()); return true;
    case kTokenControlBit3: SwitchControl(state, Control::DriverBit3, command.SwitchesOn()); return true;
    case kTokenOverrideRequest: QueueForFrameEnd(state, &ProgramOverrideStore::sourceQueue, command); return true;
    case kTokenCompileCheck: QueueForFrameEnd(state, &ProgramOverrideStore::compileQueue, command); return true;
    default: break;
    }

    const auto* const token = std::ranges::find(kOverrideTokens, command.header.id, &OverrideToken::id);
    if (token == std::end(kOverrideTokens))
        return false;
    SwitchOverride(state, token->bit, command);
    return true;
}

}  // namespace ZyvShim
