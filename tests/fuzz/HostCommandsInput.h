// An input of the host-commands fuzzer is a run of tokens. One of a command family goes to the shim. Any other
// is a step of the application: its id picks the step, and its argument is the step's.
#pragma once

#include <cstdint>

enum ApplicationStep : uint32_t
{
    kStepFrame,
    kStepDraw,
    kStepOtherDelimiters,
    kStepRenderState,
    kStepUseProgram,
    kStepSetUniforms,
    kStepRelink,
    kStepRecreateProgram,
    kStepSwitchContext,
    kStepCount,
};

// The application's programs have the names from 1 to this.
inline constexpr uint32_t kApplicationPrograms = 2;

// The id of the context that is current at the start.
inline constexpr uint32_t kFirstContextId = 0x1000;
