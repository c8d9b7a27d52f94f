/*
 * Passes driver options on as pairs of a numeric key and a string. Startup options follow property
 * switches, while override options follow the difference between two sets of flags. Nothing is
 * remembered here, so the caller must pass the flags that it last applied.
 */
#include "shim/runtime/overrides/DriverOptions.h"

#include "shim/runtime/driver/DriverEntryTable.h"
#include "shim/runtime/utils/PropertySwitch.h"

namespace ZyvShim
{

namespace
{

constexpr uint32_t kWallTimeOption = 0x7EF477F0;
constexpr uint32_t kNoBinaryProgramOptions[] = {0x35475BE0, 0x16F0470B};

// Option A follows one override bit. Option B has a value for each of two bits, and one for neither.
constexpr uint32_t kOptionA = 0x3708F37E;
constexpr const char* kOptionAOn = "4";
constexpr const char* kOptionAOff = "0";
constexpr uint32_t kOptionB = 0x8AB730FF;
constexpr const char* kOptionB1 = "0x0001a8a4";
constexpr const char* kOptionB2 = "0x0001a8a8";
constexpr const char* kOptionBNeither = "0x0001b0a6";

void SetOption(uint32_t key, const char* value)
{
    CallDriver<Entry::kDrvSetOption>(key, value);
}

}  // namespace

void SetStartupOptions()
{
    if (GetPropertySwitch(PropertySwitch::ForceWallTime, true))
        SetOption(kWallTimeOption, "1");
    // The options below are set only when this switch is off.
    if (GetPropertySwitch(PropertySwitch::BinaryProgram, true))
        return;
    for (const uint32_t key : kNoBinaryProgramOptions)
        SetOption(key, "1");
}

void UpdateOverrideOptions(const OverrideFlags& applied, const OverrideFlags& requested)
{
    if (applied.Differs(requested, {Override::DriverOptionA}))
        SetOption(kOptionA, requested.Test(Override::DriverOptionA) ? kOptionAOn : kOptionAOff);

    // With both bits set, the one that changed last wins.
    const bool b1 = requested.Test(Override::DriverOptionB1);
    const bool b2 = requested.Test(Override::DriverOptionB2);
    // This check must stay before the one for B1. Adding B2 to an applied B1 sends B2's value
    // alone, and dropping B2 again brings back B1's. If both bits are switched on at once, both
    // values are sent and B1's, being second, holds.
    if (applied.Differs(requested, {Override::DriverOptionB2}))
        SetOption(kOptionB, b2 ? kOptionB2 : b1 ? kOptionB1 : kOptionBNeither);
    if (applied.Differs(requested, {Override::DriverOptionB1}))
        SetOption(kOptionB, b1 ? kOptionB1 : b2 ? kOptionB2 : kOptionBNeither);
}

// Passes null in place of a value, and only for options with a bit among the applied flags.
void ResetOverrideOptions(const OverrideFlags& applied)
{
    if (applied.Test(Override::DriverOptionA))
        SetOption(kOptionA, nullptr);
    if (applied.TestAny({Override::DriverOptionB1, Override::DriverOptionB2}))
        SetOption(kOptionB, nullptr);
}

}  // namespace ZyvShim
