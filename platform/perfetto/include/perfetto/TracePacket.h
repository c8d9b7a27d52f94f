// Builders for the messages of Perfetto's trace format. The numbers are the format's field numbers.
#pragma once

#include "Message.h"

#include <functional>
#include <string>

namespace perfetto::protos::pbzero
{

class GpuRenderStageEvent_ExtraData : public protozero::Message
{
public:
    void set_name(const std::string& value) { AppendText(1, value); }
    void set_value(const std::string& value) { AppendText(2, value); }
};

class GpuRenderStageEvent_Specifications_ContextSpec : public protozero::Message
{
public:
    void set_context(uint64_t value) { AppendNumber(1, value); }
    void set_pid(int32_t value) { AppendSigned(2, value); }
};

class GpuRenderStageEvent_Specifications_Description : public protozero::Message
{
public:
    void set_name(const std::string& value) { AppendText(1, value); }
    void set_description(const std::string& value) { AppendText(2, value); }
};

class GpuRenderStageEvent_Specifications : public protozero::Message
{
public:
    using ContextSpec = GpuRenderStageEvent_Specifications_ContextSpec;
    using Description = GpuRenderStageEvent_Specifications_Description;

    ContextSpec* set_context_spec() { return AppendChild(1, m_contextSpec); }
    Description* add_hw_queue() { return AppendChild(2, m_description); }
    Description* add_stage() { return AppendChild(3, m_description); }

private:
    ContextSpec m_contextSpec;
    Description m_description;
};

class GpuRenderStageEvent : public protozero::Message
{
public:
    using ExtraData = GpuRenderStageEvent_ExtraData;
    using Specifications = GpuRenderStageEvent_Specifications;

    void set_event_id(uint64_t value) { AppendNumber(1, value); }
    void set_duration(uint64_t value) { AppendNumber(2, value); }
    void set_hw_queue_id(int32_t value) { AppendSigned(3, value); }
    void set_stage_id(int32_t value) { AppendSigned(4, value); }
    void set_context(uint64_t value) { AppendNumber(5, value); }
    ExtraData* add_extra_data() { return AppendChild(6, m_extraData); }
    Specifications* set_specifications() { return AppendChild(7, m_specifications); }
    void set_render_target_handle(uint64_t value) { AppendNumber(8, value); }
    void set_render_pass_handle(uint64_t value) { AppendNumber(9, value); }
    void set_submission_id(uint32_t value) { AppendNumber(10, value); }
    void set_command_buffer_handle(uint64_t value) { AppendNumber(12, value); }

private:
    ExtraData m_extraData;
    Specifications m_specifications;
};

class VulkanApiEvent_VkQueueSubmit : public protozero::Message
{
public:
    void set_duration_ns(uint64_t value) { AppendNumber(1, value); }
    void set_pid(uint32_t value) { AppendNumber(2, value); }
    void set_tid(uint32_t value) { AppendNumber(3, value); }
    void set_vk_queue(uint64_t value) { AppendNumber(4, value); }
    void add_vk_command_buffers(uint64_t value) { AppendNumber(5, value); }
    void set_submission_id(uint32_t value) { AppendNumber(6, value); }
};

class VulkanApiEvent : public protozero::Message
{
public:
    using VkQueueSubmit = VulkanApiEvent_VkQueueSubmit;

    VkQueueSubmit* set_vk_queue_submit() { return AppendChild(2, m_queueSubmit); }

private:
    VkQueueSubmit m_queueSubmit;
};

// A packet is encoded in private memory and handed over whole when it ends.
class TracePacket : public protozero::Message
{
public:
    using Sink = std::function<void(internal::ProtoWriter& packet)>;

    explicit TracePacket(Sink sink) : Message(m_encoded), m_sink(std::move(sink)) {}
    ~TracePacket() { Finalize(); }

    void set_timestamp(uint64_t value) { AppendNumber(8, value); }
    GpuRenderStageEvent* set_gpu_render_stage_event() { return AppendChild(53, m_renderStageEvent); }
    VulkanApiEvent* set_vulkan_api_event() { return AppendChild(65, m_vulkanApiEvent); }

    void Finalize()
    {
        EndChild();
        if (const Sink sink = std::exchange(m_sink, nullptr))
            sink(m_encoded);
    }

private:
    internal::ProtoWriter m_encoded;
    Sink m_sink;
    GpuRenderStageEvent m_renderStageEvent;
    VulkanApiEvent m_vulkanApiEvent;
};

}  // namespace perfetto::protos::pbzero
