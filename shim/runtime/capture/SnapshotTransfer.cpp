#include "shim/runtime/capture/SnapshotTransfer.h"

#include "shim/runtime/state/ShimLock.h"
#include "shim/runtime/transport/ProfilerServer.h"
#include "shim/runtime/transport/TokenSender.h"
#include "shim/runtime/utils/HeapBlock.h"
#include "shim/runtime/utils/Threads.h"

#include <ZyvProfiler/OsUtils.h>

#include <atomic>
#include <memory>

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

// All that a transfer needs to go through to its end, once it has begun.
struct Transfer
{
    std::unique_ptr<SnapshotFileRecord> record;
    uint64_t size = 0;
    uint32_t id = 0;
    HeapBlock buffer;
};

// Null when the transfer cannot begin: what would end it before its first token is found out here, on the
// application's thread, so that the snapshot can still be refused.
std::unique_ptr<Transfer> PrepareTransfer(std::unique_ptr<SnapshotFileRecord> record)
{
    const std::optional<uint64_t> size = MeasureFile(record->Stream());
    if (!size)
    {
        WyxOsUtils::LogSystem("Could not read the snapshot");
        return nullptr;
    }
    auto* const made = new (std::nothrow) Transfer{.record = std::move(record), .size = *size, .id = 0, .buffer = {}};
    std::unique_ptr<Transfer> transfer(made);
    if (!transfer || !transfer->buffer.Reserve(kChunkSize))
        return nullptr;
    const std::optional<uint32_t> id = NextTransferId();
    if (!id)
        return nullptr;
    transfer->id = *id;
    return transfer;
}

bool SendChunks(const Transfer& transfer)
{
    FILE* const stream = transfer.record->Stream();
    uint8_t* const buffer = transfer.buffer.Data();
    for (FileChunk chunk = {.transferId = transfer.id}; chunk.offset < transfer.size; chunk.offset += chunk.length)
    {
        const size_t wanted = std::min<uint64_t>(kChunkSize, transfer.size - chunk.offset);
        chunk.length = static_cast<uint32_t>(std::fread(buffer, 1, wanted, stream));
        if (chunk.length == 0 || !Send(kTokenFileChunk, BytesOf(chunk), {buffer, chunk.length}))
            return false;
    }
    return true;
}

// The host knows a broken transfer by its missing end. The file is complete: that was made sure before it came here.
void SendFile(const Transfer& transfer)
{
    if (Send(kTokenFileBegin, BytesOf(FileBegin{.transferId = transfer.id, .fileSize = transfer.size})) &&
        SendChunks(transfer))
        Send(kTokenFileEnd, BytesOf(FileEnd{.transferId = transfer.id}));
}

void FinishTransfer(const Transfer* transfer)
{
    delete transfer;
    --g_runningTransfers;
    g_runningTransfers.notify_all();
}

void* TransferSnapshotFile(void* argument)
{
    const auto* const transfer = static_cast<Transfer*>(argument);
    SendFile(*transfer);
    FinishTransfer(transfer);
    return nullptr;
}

}  // namespace

bool StartSnapshotTransfer(std::unique_ptr<SnapshotFileRecord> record)
{
    // Now, so that not even a process that is killed during the transfer leaves the file behind.
    record->Unlink();

    std::unique_ptr<Transfer> transfer = PrepareTransfer(std::move(record));
    if (!transfer)
        return false;
    ++g_runningTransfers;
    Transfer* const handedOn = transfer.release();
    if (const std::optional<pthread_t> thread = StartThread(TransferSnapshotFile, handedOn))
    {
        pthread_detach(*thread);
        return true;
    }
    WyxOsUtils::LogSystem("Could not start the snapshot's transfer");
    FinishTransfer(handedOn);
    return false;
}

void AwaitSnapshotTransfers()
{
    while (const uint32_t running = g_runningTransfers)
        g_runningTransfers.wait(running);
}

}  // namespace ZyvShim
