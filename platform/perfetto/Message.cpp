#include "perfetto/Message.h"

namespace protozero
{

void Message::AppendNumber(uint32_t field, uint64_t value)
{
    EndChild();
    m_output->Number(field, value);
}

void Message::AppendText(uint32_t field, std::string_view value)
{
    EndChild();
    m_output->Text(field, value);
}

void Message::BeginChild(uint32_t field, Message& child)
{
    EndChild();
    child.m_output = m_output;
    m_child = &child;
    m_childStart = m_output->BeginNested(field);
}

void Message::EndChild()
{
    if (m_child == nullptr)
        return;
    std::exchange(m_child, nullptr)->EndChild();
    m_output->EndNested(m_childStart);
}

}  // namespace protozero
