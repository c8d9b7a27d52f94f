#include "platform/perfetto/Commands.h"

#include "platform/perfetto/ProducerProtocol.h"
#include "platform/perfetto/ProtoReader.h"

namespace perfetto::internal
{

namespace
{

SetupTracingCommand ParseSetupTracing(const ProtoReader& setup)
{
    return {static_cast<uint32_t>(setup.Number(SetupTracingField::kPageSizeKb))};
}

SetupCommand ParseSetup(const ProtoReader& setup)
{
    const ProtoReader config = setup.Nested(InstanceField::kConfig);
    return {setup.Number(InstanceField::kInstanceId), static_cast<uint32_t>(config.Number(ConfigField::kTargetBuffer)),
            DataSourceConfig(std::string(config.Text(ConfigField::kName)),
                             static_cast<uint32_t>(config.Number(ConfigField::kDurationMs)),
                             config.Number(ConfigField::kSessionId))};
}

FlushCommand ParseFlush(const ProtoReader& flush)
{
    FlushCommand command{flush.Number(FlushField::kFlushId), {}};
    for (const ProtoReader::Field& instance : flush.Repeated(FlushField::kInstanceId))
        command.instanceIds.push_back(instance.number);
    return command;
}

}  // namespace

std::optional<Command> ParseCommand(std::string_view bytes)
{
    const ProtoReader command(bytes);
    for (const ProtoReader::Field& field : command.Fields())
    {
        const ProtoReader contents(field.text);
        switch (field.id)
        {
        case CommandField::kSetupTracing: return ParseSetupTracing(contents);
        case CommandField::kSetup: return ParseSetup(contents);
        case CommandField::kStart: return StartCommand{contents.Number(InstanceField::kInstanceId)};
        case CommandField::kFlush: return ParseFlush(contents);
        case CommandField::kStop: return StopCommand{contents.Number(InstanceField::kInstanceId)};
        default: break;
        }
    }
    return std::nullopt;
}

}  // namespace perfetto::internal
