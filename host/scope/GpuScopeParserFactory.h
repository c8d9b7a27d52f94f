#pragma once

#include "host/scope/GpuScopePacketParser.h"

#include <cstdint>
#include <memory>

// The reader for one version of one API family. Null when there is none, and the owner has then reported why.
std::unique_ptr<GpuScopePacketParser> CreateGpuScopePacketParser(GPUScopeParser* owner, GpuScopeCallback* callback,
                                                                 uint32_t api, uint32_t version);
