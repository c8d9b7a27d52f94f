/*
 * Cuts a finished scope buffer down to the block at its start, then passes that block to a dump
 * file, to the host, or to both. BlockIn's lower limit on the size is what lets SendBlock copy the
 * fixed block start without testing again.
 */
#include "shim/runtime/capture/ScopeDelivery.h"

#include "platform/android/Device.h"
#include "shim/runtime/transport/InProcessHost.h"
#include "shim/runtime/transport/TokenSender.h"
#include "shim/runtime/utils/Files.h"

#include <ZyvProfiler/OsUtils.h>

namespace ZyvShim
{

using namespace ZyvStream;

namespace
{

constexpr size_t kBlockStartSize = sizeof(GPUScopeAPIBufferHeader::blockStart);

// A block begins with its own size, which may be less than what the driver filled.
Bytes BlockIn(Bytes buffer)
{
    // In a buffer of 4096 bytes, a leading size of 5000 gives an empty block, as does one below
    // kBlockStartSize. A buffer too short to hold the number reads as size 0 and is dropped too.
    const uint32_t size = ByteReader(buffer).Read<uint32_t>().value_or(0);
    return size >= kBlockStartSize && size <= buffer.size() ? buffer.first(size) : Bytes();
}

void AppendToDump(const ContextScopeState& scope, Bytes block)
{
    char path[kPathSize];
    VexoOsUtils::Snprintf(path, sizeof(path), "%sgpu_scope_data_%u_0x%llX.bin",
                          ZyvPlatform::DevicePath(kVendorGpuDirectory).c_str(), VexoOsUtils::GetProcessID(),
                          static_cast<unsigned long long>(scope.context));
    if (const File file{std::fopen(path, "abe")})
        std::fwrite(block.data(), 1, block.size(), file.get());
}

void SendBlock(ContextScopeState& scope, Bytes block)
{
    GPUScopeAPIBufferHeader header = {.threadId = scope.threadId, .context = scope.context};
    std::memcpy(header.blockStart, block.data(), kBlockStartSize);
    // The sequence counts the blocks sent for this context; one that is only dumped does not
    // advance it.
    SendToken(kTokenScopeBuffer, scope.chunkSequence++, BytesOf(header), block);
}

}  // namespace

void DeliverScopeBlock(const ProfilerShimState& state, ContextScopeState& scope, Bytes buffer)
{
    const Bytes block = BlockIn(buffer);
    if (block.empty())
        return;
    if (state.dumpScopeData)
        AppendToDump(scope, block);
    if (!state.inProcess || InProcessHostWantsScopeData())
        SendBlock(scope, block);
}

}  // namespace ZyvShim
