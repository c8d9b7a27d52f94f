// The methods of the service's "ProducerPort", and the field numbers of the messages on its socket.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace perfetto::internal
{

inline constexpr std::string_view kProducerPort = "ProducerPort";

enum class Method : uint8_t
{
    kInitializeConnection,
    kGetAsyncCommand,
    kRegisterDataSource,
    kRegisterTraceWriter,
    kUnregisterTraceWriter,
    kCommitData,
    kNotifyDataSourceStopped,
};

// In the order of Method.
inline constexpr std::array<std::string_view, 7> kMethodNames = {
    "InitializeConnection",  "GetAsyncCommand", "RegisterDataSource",      "RegisterTraceWriter",
    "UnregisterTraceWriter", "CommitData",      "NotifyDataSourceStopped",
};

// clang-format off
struct FrameField        { enum : uint32_t { kRequestId = 2, kBind = 3, kBindReply = 4, kCall = 5, kCallReply = 6 }; };
struct BindField         { enum : uint32_t { kServiceName = 1 }; };
struct BindReplyField    { enum : uint32_t { kSuccess = 1, kServiceId = 2, kMethod = 3 }; };
struct MethodField       { enum : uint32_t { kId = 1, kName = 2 }; };
struct CallField         { enum : uint32_t { kServiceId = 1, kMethodId = 2, kArguments = 3, kDropReply = 4 }; };
struct CallReplyField    { enum : uint32_t { kSuccess = 1, kResult = 3 }; };

// Arguments of the methods.
struct InitializeField   { enum : uint32_t { kProducerName = 3, kScraping = 4 }; };
struct RegisterField     { enum : uint32_t { kDescriptor = 1 }; };
struct DescriptorField   { enum : uint32_t { kName = 1, kWillNotifyOnStop = 2 }; };
struct WriterField       { enum : uint32_t { kWriterId = 1, kTargetBuffer = 2 }; };
struct CommitField       { enum : uint32_t { kChunk = 1, kFlushId = 3 }; };
struct ChunkField        { enum : uint32_t { kPage = 1, kChunkIndex = 2, kTargetBuffer = 3 }; };
struct StoppedField      { enum : uint32_t { kInstanceId = 1 }; };

// Results of GetAsyncCommand.
struct CommandField      { enum : uint32_t { kStart = 1, kStop = 2, kSetupTracing = 3, kFlush = 5, kSetup = 6 }; };
struct SetupTracingField { enum : uint32_t { kPageSizeKb = 1 }; };
struct InstanceField     { enum : uint32_t { kInstanceId = 1, kConfig = 2 }; };
struct ConfigField       { enum : uint32_t { kName = 1, kTargetBuffer = 2, kDurationMs = 3, kSessionId = 4 }; };
struct FlushField        { enum : uint32_t { kInstanceId = 1, kFlushId = 2 }; };
// clang-format on

inline constexpr uint64_t kScrapingEnabled = 1;

}  // namespace perfetto::internal
