// The log that a snapshot is made of. There is one at a time, for all threads; CaptureFormat.h has its layout.
#pragma once

#include <cstdint>
#include <cstdio>

namespace ZyvDriver::Workstation
{

// False when a capture is running already or the file cannot be written. The caller keeps owning `file`.
bool StartCapture(FILE* file);

// Once this returns the file is flushed and no thread touches it again.
void StopCapture();

// Captures are numbered from 1; 0 while none runs. Takes no lock.
uint32_t RunningCapture();

// Does nothing while no capture runs.
void WriteCaptureRecord(uint32_t kind, uint32_t id, const void* bytes, uint32_t size);

}  // namespace ZyvDriver::Workstation
