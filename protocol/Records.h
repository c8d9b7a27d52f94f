// The ZYVSTREAM framing and payloads, exactly as they lie on the wire.
//
// No record has padding, so each can be sent as it is. Received bytes are copied into a record with
// ByteReader, never cast.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace ZyvStream
{

static_assert(std::endian::native == std::endian::little, "the wire is little-endian");

template <typename Record>
constexpr bool HasWireSize(size_t size)
{
    return sizeof(Record) == size && std::is_trivially_copyable_v<Record>;
}

// ---- Framing ----

struct ZYVSTREAMHeader
{
    uint32_t id = 0;
    uint32_t payloadLength = 0;
    uint32_t argument = 0;
};
static_assert(HasWireSize<ZYVSTREAMHeader>(12));

inline constexpr uint32_t kFrameMagic = 0xABCD0001;

// Stands before each token that the shim sends. The host's tokens are bare.
struct ZYVSTREAMBuffer
{
    uint32_t magic = kFrameMagic;
    uint32_t sequence = 0;
    uint32_t byteCount = 0;  // of the token's header and payload
};
static_assert(HasWireSize<ZYVSTREAMBuffer>(12));

// ---- Handshake ----

inline constexpr size_t kNameSize = 128;

// kTokenProcessName
struct ProcessName
{
    char name[kNameSize] = {};
    uint32_t pid = 0;
};
static_assert(HasWireSize<ProcessName>(132));

// kTokenVersions: the version of each direction of the snapshot family.
struct Versions
{
    uint32_t reportsId = 0x09010001;
    uint32_t reportsVersion = 1;
    uint32_t commandsId = 0x09020001;
    uint32_t commandsVersion = 1;
};
static_assert(HasWireSize<Versions>(16));

// kTokenProcessInfo
struct ProcessIdentification
{
    uint32_t pid = 0;
    char name[kNameSize] = {};
    char renderer[kNameSize] = {};
};
static_assert(HasWireSize<ProcessIdentification>(260));

// kTokenCapabilities
struct Capabilities
{
    uint32_t ids[9] = {0x09020004, 0x09020005, 0x09020006, 0x0902000E, 0x0902000F,
                       0x09020010, 0x09020011, 0x09020012, 0x09020013};
};
static_assert(HasWireSize<Capabilities>(36));

// The capabilities that a host remembers, and the one that only the shim of an updatable driver lists.
inline constexpr uint32_t kOptionalCapabilities[] = {0x0902000E, 0x09020010, 0x09020011, 0x09020012, 0x09020013};
inline constexpr uint32_t kUpdatableDriverCapability = 0x09020014;

// kTokenGLInfo
struct GLInfo
{
    uint32_t recordVersion = 1;
    uint32_t pid = 0;
    char vendor[kNameSize] = {};
    char version[kNameSize] = {};
    char description[kNameSize] = {};
};
static_assert(HasWireSize<GLInfo>(392));

// kTokenContextInfo
struct ContextInfo
{
    uint32_t contextId = 0;
    uint32_t pid = 0;
    char texts[2560] = {};  // five text fields, which this shim leaves empty
    uint32_t threadId = 0;
    uint32_t handleLow = 0;
    uint64_t reserved = 0;
    uint64_t handle = 0;
};
static_assert(HasWireSize<ContextInfo>(2592) && offsetof(ContextInfo, threadId) == 2568);

// ---- Commands ----

// The commands that set one number: kTokenSetFrameDelimiters, kTokenScopeStart and their kin.
struct Setting
{
    uint32_t size = sizeof(Setting);
    uint32_t value = 0;
};
static_assert(HasWireSize<Setting>(8));

// The value of kTokenScopeStart.
enum ScopeMode : uint32_t
{
    kScopeModeNone = 0,
    kScopeModeIB1 = 2,
    kScopeModeRenderingStages = 6,
    kScopeModeDrawcalls = 7,
};

// The scope metrics that every trace switches on.
inline constexpr uint32_t kBaseScopeMetrics[] = {0, 27};

// kTokenScopeMetric
struct ScopeMetricCommand
{
    uint32_t reserved[3] = {};
    uint32_t add = 0;  // 0 removes
    uint32_t metricId = 0;
    uint32_t value = 0;
};
static_assert(HasWireSize<ScopeMetricCommand>(24));

// The value of `captureFrames` that keeps a snapshot on the device. Any other has it streamed.
inline constexpr uint32_t kKeepSnapshotFile = 1;

// kTokenStartCapture
struct StartCaptureCommand
{
    uint32_t size = sizeof(StartCaptureCommand);
    uint32_t version = 1;
    uint32_t captureFrames = 0;
};
static_assert(HasWireSize<StartCaptureCommand>(12));

// kTokenSnapshotContext
struct SnapshotContextCommand
{
    uint32_t size = sizeof(SnapshotContextCommand);
    uint32_t screenshot = 0;  // non-zero asks for a screenshot at the end of a snapshot
    uint32_t option = 0;
};
static_assert(HasWireSize<SnapshotContextCommand>(12));

// kTokenMetricsOn
struct MetricsOnCommand
{
    uint32_t reserved = 0;
    uint32_t periodMs = 0;
    uint64_t reserved2 = 0;
};
static_assert(HasWireSize<MetricsOnCommand>(16));

enum CounterList : uint32_t
{
    kPeriodicCounters = 0x71000001,
    kRenderCallCounters = 0x71000002,
};

// kTokenCounterRequest
struct CounterCommand
{
    uint32_t size = sizeof(CounterCommand);
    uint32_t version = 1;
    uint32_t list = 0;  // a CounterList
    uint32_t enable = 0;
    uint32_t group = 0;
    uint32_t counter = 0;
};
static_assert(HasWireSize<CounterCommand>(24));

// ---- Measurements ----

// kTokenContextActivity. One that holds nothing but the handle says that the context is gone.
struct ContextActivity
{
    uint32_t size = sizeof(ContextActivity);
    uint32_t reserved = 0;
    uint64_t drawCount = 0;
    uint32_t windowSwaps = 0;
    uint32_t offscreenSwaps = 0;
    uint64_t time = 0;  // wall-clock microseconds
    uint32_t frameCount = 0;
    uint32_t reserved2 = 0;
    uint64_t handle = 0;
    uint32_t delimiterMask = 0;
    uint32_t reserved3 = 0;
};
static_assert(HasWireSize<ContextActivity>(56));

enum CounterValueType : uint32_t
{
    kCounterU32 = 0x72000001,
    kCounterU64 = 0x72000002,
    kCounterFloat = 0x72000003,
    kCounterPercentage = 0x72000004,
    // Only other shims send these two.
    kCounterDouble = 0x72000005,
    kCounterDoublePercentage = 0x72000006,
};

// kTokenCounterValue and kTokenMetricValue
struct CounterValue
{
    uint32_t size = sizeof(CounterValue);
    uint32_t version = 1;
    uint32_t drawIndex = 0;
    uint32_t list = 0;  // a CounterList
    uint32_t windowMs = 0;
    uint32_t reserved = 0;
    uint64_t windowUs = 0;
    uint32_t windows = 0;
    uint32_t group = 0;
    uint32_t counter = 0;
    uint32_t valueType = 0;  // a CounterValueType
    uint64_t value = 0;      // a 32-bit value or the bits of a float lie in the low half
    uint64_t context = 0;
};
static_assert(HasWireSize<CounterValue>(64));

// kTokenFrameTime, from the shim
struct FrameRate
{
    uint32_t size = sizeof(FrameRate);
    uint32_t reserved = 0;
    float framesPerSecond = 0;
    uint32_t reserved2 = 0;
    uint64_t context = 0;
};
static_assert(HasWireSize<FrameRate>(24));

// kTokenScopeBuffer. The driver's whole block follows.
struct GPUScopeAPIBufferHeader
{
    uint32_t size = sizeof(GPUScopeAPIBufferHeader);
    uint32_t blockStart[4] = {};  // a copy of the block's first words; the first is its size in bytes
    uint32_t threadId = 0;
    uint64_t context = 0;
};
static_assert(HasWireSize<GPUScopeAPIBufferHeader>(32));

// ---- Shader programs ----

// Vertex, fragment, compute, geometry, tessellation control, tessellation evaluation.
inline constexpr size_t kShaderStageCount = 6;

// The `action` that installs or replaces an override. Any other switches it off.
inline constexpr uint32_t kInstallOverride = 1;

// The value of `separable` and of `mode` that makes the program separable.
inline constexpr uint32_t kSeparableProgram = 1;

// kTokenOverrideRequest. The sources follow, back to back.
struct OverrideRequest
{
    uint32_t headerSize = sizeof(OverrideRequest);
    uint32_t action = 0;
    uint32_t program = 0;
    uint32_t separable = 0;
    uint32_t lengths[kShaderStageCount] = {};
};
static_assert(HasWireSize<OverrideRequest>(40));

// kTokenOverrideReleased
struct OverrideReleased
{
    uint32_t reserved = 0;
    uint32_t replacement = 0;
};
static_assert(HasWireSize<OverrideReleased>(8));

// kTokenCompileCheck. The sources follow, back to back.
struct CompileCheckRequest
{
    uint32_t reserved = 0;
    uint32_t requestId = 0;
    uint32_t mode = 0;
    uint32_t lengths[kShaderStageCount] = {};
};
static_assert(HasWireSize<CompileCheckRequest>(36));

// kTokenInfoLog. A block for each stage follows, then the text; each is padded to a multiple of 4.
struct CompileCheckReply
{
    uint32_t size = sizeof(CompileCheckReply);
    uint32_t requestId = 0;
    uint32_t vertexLength = 0;
    uint32_t fragmentLength = 0;
    uint32_t textLength = 0;
    uint32_t success = 0;
    uint32_t computeLength = 0;
    uint32_t geometryLength = 0;
    uint32_t tessControlLength = 0;
    uint32_t tessEvaluationLength = 0;
};
static_assert(HasWireSize<CompileCheckReply>(40));

// ---- Snapshots ----

// kTokenDriverRecord, written into the driver's capture stream
struct DriverContextRecord
{
    uint32_t size = sizeof(DriverContextRecord);
    uint32_t contextId = 0;
    uint64_t handle = 0;
};
static_assert(HasWireSize<DriverContextRecord>(16));

// kTokenDCAPFile
struct SnapshotFile
{
    uint32_t size = sizeof(SnapshotFile);
    char path[1024] = {};
};
static_assert(HasWireSize<SnapshotFile>(1028));

// kTokenScreenshotFile
struct ScreenshotFile
{
    uint32_t size = sizeof(ScreenshotFile);
    char path[4096] = {};
};
static_assert(HasWireSize<ScreenshotFile>(4100));

// kTokenFileBegin
struct FileBegin
{
    uint32_t size = sizeof(FileBegin);
    uint32_t transferId = 0;
    uint64_t fileSize = 0;
};
static_assert(HasWireSize<FileBegin>(16));

// kTokenFileChunk. The bytes follow.
struct FileChunk
{
    uint32_t size = sizeof(FileChunk);
    uint32_t transferId = 0;
    uint64_t offset = 0;
    uint32_t length = 0;
    uint32_t reserved = 0;
};
static_assert(HasWireSize<FileChunk>(24));

// kTokenFileEnd
struct FileEnd
{
    uint32_t size = sizeof(FileEnd);
    uint32_t transferId = 0;
};
static_assert(HasWireSize<FileEnd>(8));

}  // namespace ZyvStream
