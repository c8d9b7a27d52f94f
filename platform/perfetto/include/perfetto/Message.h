#pragma once

#include "ProtoWriter.h"

#include <memory>
#include <utility>

namespace protozero
{

// A message that is being written. Fields are only appended; touching a message ends its open child, whose
// pointer must not be used again.
class Message
{
public:
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;

protected:
    Message() = default;
    explicit Message(perfetto::internal::ProtoWriter& output) : m_output(&output) {}
    ~Message() = default;

    void AppendNumber(uint32_t field, uint64_t value);
    void AppendSigned(uint32_t field, int64_t value) { AppendNumber(field, static_cast<uint64_t>(value)); }
    void AppendText(uint32_t field, std::string_view value);

    template <typename Child>
    Child* AppendChild(uint32_t field, Child& child)
    {
        BeginChild(field, child);
        return &child;
    }

    void EndChild();

private:
    void BeginChild(uint32_t field, Message& child);

    perfetto::internal::ProtoWriter* m_output = nullptr;
    Message* m_child = nullptr;
    size_t m_childStart = 0;
};

// Owns an outermost message, which ends when the handle goes.
template <typename Root>
class MessageHandle
{
public:
    explicit MessageHandle(std::unique_ptr<Root> message) : m_message(std::move(message)) {}

    Root* get() const { return m_message.get(); }
    Root* operator->() const { return get(); }
    Root& operator*() const { return *get(); }

private:
    std::unique_ptr<Root> m_message;
};

}  // namespace protozero
