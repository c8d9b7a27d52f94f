// Owners of file descriptors.
#pragma once

#include <sys/eventfd.h>
#include <unistd.h>

#include <utility>

namespace perfetto::internal
{

class FileDescriptor
{
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int descriptor) : m_descriptor(descriptor) {}
    FileDescriptor(FileDescriptor&& other) noexcept { std::swap(m_descriptor, other.m_descriptor); }
    FileDescriptor& operator=(FileDescriptor other) noexcept
    {
        std::swap(m_descriptor, other.m_descriptor);
        return *this;
    }
    ~FileDescriptor()
    {
        if (IsOpen())
            close(m_descriptor);
    }

    bool IsOpen() const { return m_descriptor >= 0; }
    int Get() const { return m_descriptor; }

private:
    int m_descriptor = -1;
};

// Lets any thread end another's poll().
class Wakeup
{
public:
    const FileDescriptor& Descriptor() const { return m_event; }
    void Signal() const { eventfd_write(m_event.Get(), 1); }
    void Clear() const
    {
        eventfd_t count = 0;
        eventfd_read(m_event.Get(), &count);
    }

private:
    FileDescriptor m_event{eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
};

}  // namespace perfetto::internal
