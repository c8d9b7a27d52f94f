// The two dispatch variants. A context without error checking uses the secondary one, all else the primary.
#pragma once

#include <cstdint>

namespace ZyvDriver::Workstation
{

// Chooses the variant that ZyvDriverSetEntry addresses. The driver's own functions are the same in both.
void SelectVariant(uint32_t variant);

// Takes every wrapper out of both variants.
void RestoreOwnEntries();

}  // namespace ZyvDriver::Workstation
