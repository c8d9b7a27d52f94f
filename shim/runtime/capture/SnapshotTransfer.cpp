#include "shim/runtime/capture/SnapshotTransfer.h"

#include "shim/runtime/state/ShimLock.h"
#include "shim/runtime/transport/ProfilerServer.h"
#include "shim/runtime/transport/TokenSender.h"
#include "shim/runtime/utils/HeapBlock.h"
#include "shim/runtime/utils/Threads.h"

#include <ZyvProfiler/OsUtils.h>

#include <atomic>

namespace ZyvShim
{

using namespace ZyvStream;

namespace
{

constexpr size_t kChunkSize = 65536;

std::atomic<uint32_t> g_runningTransfers = 0;

// Each send looks for the server anew, so a transfer holds on to nothing that a shutdown frees.
bool Send(TokenId token, Bytes record, Bytes data = {})
{
    return SendToken(token, VexoOsUtils::GetProcessID(), record, data) == SendResult::Sent;
}

std::optional<uint32_t> NextTransferId()
{
    const ShimLock lock;
    ProfilerServer* const server = FindProfilerServer();
    return server != nullptr ? std::optional(++server->fileTransferCount) : std::nullopt;
}

// Leaves the stream at its start.
std::optional<uint64_t> MeasureFile(FILE* stream)
{
    const off_t size = fseeko(stream, 0, SEEK_END) == 0 ? ftello(stream) : -1;
    if (size < 0 || fseeko(stream, 0, SEEK_SET) != 0)
        return std::nullopt;
    return size;
}

bool SendChunks(FILE* stream, uint32_t transferId, uint64_t size)
{
    HeapBlock buffer;
    if (!buffer.Reserve(kChunkSize))
        return false;
    for (FileChunk chunk = {.transferId = transferId}; chunk.offset < size; chunk.offset += chunk.length)
    {
        const size_t wanted = std::min<uint64_t>(kChunkSize, size - chunk.offset);
        chunk.length = static_cast<uint32_t>(std::fread(buffer.Data(), 1, wanted, stream));
        if (chunk.length == 0 || !Send(kTokenFileChunk, BytesOf(chunk), {buffer.Data(), chunk.length}))
            return false;
    }
    return true;
}

// The host knows a broken transfer by its missing end. The file is complete: that was made sure before it came here.
void SendFile(const SnapshotFileRecord& file)
{
    const std::optional<uint64_t> size = MeasureFile(file.Stream());
    if (!size)
        return WyxOsUtils::LogSystem("Could not read the snapshot");
    const std::optional<uint32_t> id = NextTransferId();
    if (id && Send(kTokenFileBegin, BytesOf(FileBegin{.transferId = *id, .fileSize = *size})) &&
        SendChunks(file.Stream(), *id, *size))
        Send(kTokenFileEnd, BytesOf(FileEnd{.transferId = *id}));
}

void FinishTransfer(const SnapshotFileRecord* record)
{
    delete record;
    --g_runningTransfers;
    g_runningTransfers.notify_all();
}

void* TransferSnapshotFile(void* argument)
{
    const auto* const record = static_cast<SnapshotFileRecord*>(argument);
    SendFile(*record);
    FinishTransfer(record);
    return nullptr;
}

}  // namespace

void StartSnapshotTransfer(std::unique_ptr<SnapshotFileRecord> record)
{
    // Now, so that not even a process that is killed during the transfer leaves the file behind.
    record->Unlink();

    ++g_runningTransfers;
    SnapshotFileRecord* const handedOn = record.release();
    if (const std::optional<pthread_t> thread = StartThread(TransferSnapshotFile, handedOn))
        pthread_detach(*thread);
    else
        FinishTransfer(handedOn);
}

void AwaitSnapshotTransfers()
{
    while (const uint32_t running = g_runningTransfers)
        g_runningTransfers.wait(running);
}

}  // namespace ZyvShim
