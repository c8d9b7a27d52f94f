// Streaming a finished snapshot to the host, away from the application's threads.
#pragma once

#include "shim/runtime/state/CaptureFile.h"

#include <memory>

namespace ZyvShim
{

// The file, which is complete, is gone afterwards, however the transfer ends. False when the transfer cannot
// begin, and nothing has been sent: the file cannot be read, there is no server, or no thread for the transfer.
// The file is measured and the transfer numbered on the calling thread.
[[nodiscard]] bool StartSnapshotTransfer(std::unique_ptr<SnapshotFileRecord> record);

// For after the server has stopped, when every transfer fails at its next send. The caller must not hold the
// shim lock.
void AwaitSnapshotTransfers();

}  // namespace ZyvShim
