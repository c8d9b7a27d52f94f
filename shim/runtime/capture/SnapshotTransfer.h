// Streaming a finished snapshot to the host, away from the application's threads.
#pragma once

#include "shim/runtime/state/CaptureFile.h"

#include <memory>

namespace ZyvShim
{

// The file, which is complete, is gone afterwards, however the transfer ends.
void StartSnapshotTransfer(std::unique_ptr<SnapshotFileRecord> record);

// For after the server has stopped, when every transfer fails at its next send. The caller must not hold the
// shim lock.
void AwaitSnapshotTransfers();

}  // namespace ZyvShim
