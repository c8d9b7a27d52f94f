#pragma once

#include "shim/runtime/utils/ShimSocket.h"

#include <optional>

namespace ZyvShim
{

// Binds the listener to the shim's address and waits for a host. The listener is closed on return, so that
// further hosts are refused. Nothing when the address is taken or `running` is cleared.
std::optional<ShimSocket> AcceptOneHost(ShimSocket listener, const Relaxed<bool>& running);

}  // namespace ZyvShim
