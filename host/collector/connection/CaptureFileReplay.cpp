// Presenting a capture file as a process that connects, sends its tokens and goes.
#include "host/collector/LogTags.h"
#include "host/collector/connection/ShimConnection.h"
#include "host/scope/Logger.h"

#include <chrono>
#include <memory>
#include <utility>

using namespace CoreUtils;
using namespace ZyvStream;
using namespace std::chrono_literals;

namespace ZyvProfiler
{
namespace
{

constexpr auto kTokenInterval = 10ms;
constexpr auto kDoneCheckInterval = 100ms;

struct CloseFile
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

ByteSource SourceOf(std::FILE* file)
{
    // A short read counts as a failure, so a record is either complete or refused.
    return [file](std::span<uint8_t> bytes) { return std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size(); };
}

// Leaves the file's next token in `token`. False at the end of the file and when it is damaged.
bool ReadToken(std::FILE* file, const std::string& path, ByteBuffer& token)
{
    const ByteSource source = SourceOf(file);
    const std::optional<ZYVSTREAMHeader> header = ReadRecord<ZYVSTREAMHeader>(source);
    if (!header)
    {
        // Reaching the end of the file here is how a replay normally finishes, so it is not logged
        // as an error.
        if (!std::feof(file))
        {
            LogError(kConnectionTag, "Failed to read a ZYVSTREAMHeader from capture file '%s', aborting the file load.",
                     path.c_str());
        }
        return false;
    }
    // One buffer serves all the tokens of a replay. Resetting it drops the previous one, so that
    // Unread() gives just this header with its payload behind it.
    token.Reset();
    if (token.Append(&*header, sizeof(*header)) && ReadInto(token, source, header->payloadLength))
        return true;
    LogError(kConnectionTag, "Failed to read a %u byte token from capture file '%s', aborting the file load.",
             header->payloadLength, path.c_str());
    return false;
}

ProcessIdentification IdentificationOf(const CaptureHeader& header, const std::string& path,
                                       const std::string& renderer)
{
    ProcessIdentification identification = {.pid = header.pid};
    SetText(identification.name, path);
    SetText(identification.renderer, renderer);
    return identification;
}

}  // namespace

std::string ReplayProcessName(const std::string& path)
{
    // StartReplay looks the process up by this name, so it has to match what IdentificationOf puts
    // into the fixed-size name field. A path of kNameSize characters loses its last one.
    return path.substr(0, kNameSize - 1);
}

bool ShimConnection::LoadCaptureFile(const std::string& path, const std::string& name, ReplayCallback done)
{
    File file(std::fopen(path.c_str(), "rbe"));
    if (!file)
    {
        LogError(kConnectionTag, "Could not open capture file '%s'", path.c_str());
        return false;
    }
    // This also moves the file position to the first token, where the reader thread goes on.
    const std::optional<CaptureHeader> header = ReadRecord<CaptureHeader>(SourceOf(file.get()));
    if (!header)
    {
        LogError(kConnectionTag, "Failed to read the capture header from capture file '%s'", path.c_str());
        return false;
    }

    // Checked before a record is created, so that a refusal leaves nothing to undo.
    if (IsConnectedApplication(header->pid))
    {
        LogError(kConnectionTag, "Cannot replay capture file '%s' while its process %u is connected.", path.c_str(),
                 header->pid);
        return false;
    }

    // Having no socket is what lets IsConnectedApplication tell this record from a live
    // application's.
    ConnectionRecord& record = CreateConnectionRecord(kNoSocket);
    record.isReplay = true;
    // Set before the thread reads a token, so that the first batch already starts with the file's
    // header and its clock offset.
    record.capture.UseFileHeader(*header);
    Identify(record, IdentificationOf(*header, path, name));
    // The thread owns the file and the callback but only refers to the record, so the record must
    // outlive it.
    return StartRecordThread(record, [this, &record, path, file = std::move(file), done = std::move(done)]() mutable {
        CaptureFileReader(record, file.get(), path);
        // Closed before the callback runs, so the consumer does not find the file still held open
        // by the replay.
        file.reset();
        // The exchange empties the captured callback, so what it holds is released when this
        // statement ends, ahead of Retire.
        FinishReplay(record, path, std::exchange(done, nullptr));
        // One that was cut short is not reaped: its consumer may yet set the done flag.
        if (!record.stop)
            Retire(record);
    });
}

// A replay under such a pid would take the application's place, and no request could reach that again.
bool ShimConnection::IsConnectedApplication(uint32_t pid) const
{
    const std::lock_guard lock(m_mutex);
    const ConnectionRecord* const record = FindRecord(pid);
    return record != nullptr && record->socket != kNoSocket;
}

void ShimConnection::EndReplay(uint32_t pid)
{
    std::unique_lock lock(m_mutex);
    ConnectionRecord* const record = FindRecord(pid);
    if (record == nullptr || !record->isReplay)
        return;
    // The reader tests this between tokens and while it waits for the consumer, so it ends soon
    // after.
    record->stop = true;
    // Moved out under the lock, so that the join can happen without it and a second call finds no
    // thread left to join.
    std::thread reader = std::move(record->thread);

    lock.unlock();  // the reader may need it
    JoinIfStarted(reader);
}

void ShimConnection::CaptureFileReader(ConnectionRecord& record, std::FILE* file, const std::string& path)
{
    while (!record.stop && ReadToken(file, path, record.receiveBuffer))
    {
        DispatchToken(record, record.receiveBuffer.Unread());
        // Spaces the tokens out as a live process might: 500 of them take at least 5 seconds.
        std::this_thread::sleep_for(kTokenInterval);
    }
}

void ShimConnection::FinishReplay(ConnectionRecord& record, const std::string& path, const ReplayCallback& done)
{
    FinishCapture(record);
    if (done)
    {
        // The consumer gets the record's own flag and sets it when it has finished with the data.
        // Until then, or until `stop`, this thread waits and checks every 100 ms, which keeps the
        // replayed process connected for lookups and polls. Without a callback it disconnects at
        // once.
        done(path, record.replayDone);
        while (!record.replayDone && !record.stop)
            std::this_thread::sleep_for(kDoneCheckInterval);
    }
    DisconnectProcess(record);
}

}  // namespace ZyvProfiler
