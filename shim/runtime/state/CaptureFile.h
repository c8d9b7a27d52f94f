#pragma once

#include "shim/runtime/transport/TokenSender.h"
#include "shim/runtime/utils/Files.h"

namespace ZyvShim
{

// The file of a snapshot or a screenshot. It goes with this object, unless a host has been told where it lies.
class CaptureFile
{
public:
    CaptureFile() : m_stream(CreateTempFile(m_path)) {}
    ~CaptureFile() { Unlink(); }
    CaptureFile(const CaptureFile&) = delete;
    CaptureFile& operator=(const CaptureFile&) = delete;

    // Null when no directory would take the file.
    FILE* Stream() const { return m_stream.get(); }

    // Flushes the stream. False when anything that was written to it has been lost.
    bool IsComplete() const;

    // Takes the file's name away. The stream can still be read.
    void Unlink();

    // Closes the file, gives it its final name, and sends that name to the host in an `Announcement`.
    template <typename Announcement>
    void HandOver(const char* suffix, ZyvStream::TokenId token, uint32_t argument)
    {
        if (!CloseAndRename(suffix))
            return;
        Announcement announcement;
        ZyvStream::SetText(announcement.path, m_path);
        if (SendToken(token, argument, ZyvStream::BytesOf(announcement)) == SendResult::Sent)
            m_path[0] = '\0';
    }

private:
    bool CloseAndRename(const char* suffix);

    char m_path[kPathSize] = {};  // empty once the file is not ours to remove
    File m_stream;
};

// What the driver writes a snapshot into.
using SnapshotFileRecord = CaptureFile;

}  // namespace ZyvShim
