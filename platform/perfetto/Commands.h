// What the service tells a producer to do.
#pragma once

#include "perfetto/DataSource.h"

#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace perfetto::internal
{

// The shared memory's descriptor comes with it.
struct SetupTracingCommand
{
    uint32_t pageSizeKb;
};

struct SetupCommand
{
    uint64_t instanceId;
    uint32_t targetBuffer;
    DataSourceConfig config;
};

struct StartCommand
{
    uint64_t instanceId;
};

struct FlushCommand
{
    uint64_t flushId;
    std::vector<uint64_t> instanceIds;
};

struct StopCommand
{
    uint64_t instanceId;
};

using Command = std::variant<SetupTracingCommand, SetupCommand, StartCommand, FlushCommand, StopCommand>;

// Nothing for a command that we have no use for.
std::optional<Command> ParseCommand(std::string_view bytes);

}  // namespace perfetto::internal
