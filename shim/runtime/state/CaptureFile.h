#pragma once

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

    // Closes the file and gives it its final name: the suffix after its number, or after the next free number.
    // False when that fails, and the file still goes with this object.
    bool CloseAndRename(const char* suffix);

    // Where the file lies, or empty.
    const char* Path() const { return m_path; }

    // Leaves the file to the host that has been told where it lies.
    void GiveAway() { m_path[0] = '\0'; }

private:
    char m_path[kPathSize] = {};  // empty once the file is not ours to remove
    File m_stream;
};

// What the driver writes a snapshot into.
using SnapshotFileRecord = CaptureFile;

}  // namespace ZyvShim
