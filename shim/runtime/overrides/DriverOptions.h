// The driver's options that the shim sets. What they do is the driver's business.
#pragma once

#include "shim/runtime/state/FlagSet.h"

namespace ZyvShim
{

// At eglInitialize, as the forcewalltime and binaryprogram switches ask.
void SetStartupOptions();

// Sets the options whose override bits are about to change.
void UpdateOverrideOptions(const OverrideFlags& applied, const OverrideFlags& requested);

// Hands the options that these overrides have set back to the driver.
void ResetOverrideOptions(const OverrideFlags& applied);

}  // namespace ZyvShim
