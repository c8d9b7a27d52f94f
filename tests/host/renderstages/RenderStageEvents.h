// Reads render stages out of a recorded trace.
#pragma once

#include "tests/platform/perfetto/TracingService.h"

#include <ctime>
#include <map>

namespace ZyvTest
{

inline constexpr const char* kRenderStages = "gpu.renderstages";

// Under a sanitizer on a busy machine, the software renderer can use up most of kDeadline before its first frame.
inline constexpr auto kRenderDeadline = 3 * kDeadline;

struct EventField
{
    enum : uint32_t
    {
        kDuration = 2,
        kStageId = 4,
        kExtraData = 6,
        kSpecifications = 7,
    };
};

struct RenderStage
{
    uint64_t start;
    uint64_t duration;
    uint64_t stageId;
    std::map<std::string, std::string> attributes;

    uint64_t End() const { return start + duration; }
    bool IsSurface() const { return stageId == 0; }
};

inline uint64_t BootNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return now.tv_sec * uint64_t{1'000'000'000} + now.tv_nsec;
}

// The entries of the packet that names the stages; none for any other packet.
inline std::vector<ProtoReader::Field> StageEntries(const ProtoReader& packet)
{
    constexpr uint32_t kStageField = 3;
    return packet.Nested(PacketField::kRenderStageEvent).Nested(EventField::kSpecifications).Repeated(kStageField);
}

// Fails the test unless the names of the stages come first, and only there.
inline std::vector<RenderStage> RenderStagesOf(const RecordedTrace& trace)
{
    std::vector<RenderStage> stages;
    for (const ProtoReader& packet : trace.Packets())
    {
        const bool isFirst = &packet == &trace.Packets().front();
        EXPECT_EQ(!StageEntries(packet).empty(), isFirst);
        if (isFirst)
            continue;
        const ProtoReader event = packet.Nested(PacketField::kRenderStageEvent);
        RenderStage& stage = stages.emplace_back(RenderStage{packet.Number(PacketField::kTimestamp),
                                                             event.Number(EventField::kDuration),
                                                             event.Number(EventField::kStageId),
                                                             {}});
        for (const ProtoReader::Field& field : event.Repeated(EventField::kExtraData))
        {
            const ProtoReader attribute(field.text);
            stage.attributes.emplace(attribute.Text(1), attribute.Text(2));
        }
    }
    return stages;
}

}  // namespace ZyvTest
