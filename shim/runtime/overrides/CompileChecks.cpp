/*
 * Answers queued compile checks, one reply for each request that parses. The sources are built as
 * a new program, which is linked only if its shaders compiled. An Answer gathers the result as
 * blocks of bytes, with the length of each in the reply's header: error logs on failure, shader
 * details on success, and the driver's name last in both cases. Blocks carry no tags, so their
 * order must agree with the length fields.
 */
#include "shim/runtime/overrides/CompileChecks.h"

#include "shim/runtime/driver/SuspendedDriverStates.h"
#include "shim/runtime/overrides/FreshProgram.h"
#include "shim/runtime/overrides/ProgramOverrideStore.h"
#include "shim/runtime/overrides/ProgramQueries.h"
#include "shim/runtime/overrides/RequestQueue.h"
#include "shim/runtime/transport/TokenSender.h"

#include <ZyvProfiler/OsUtils.h>

namespace ZyvShim
{

using namespace ZyvStream;

namespace
{

constexpr int32_t kShaderInfoSize = 128;

// A kTokenInfoLog payload. Its blocks are added in the order of the wire.
class Answer
{
public:
    using LengthField = uint32_t CompileCheckReply::*;

    explicit Answer(uint32_t requestId) : m_reply{.requestId = requestId} {}

    // `fill` is given zeroed room for `size` bytes.
    template <typename Fill>
    void AddBlock(LengthField length, size_t size, Fill fill)
    {
        // Rounds up to whole 32-bit words: 5 bytes take 8, and 8 stay 8. The length field holds
        // the padded size, so a reader that adds up the lengths finds the next block.
        const size_t padded = (size + sizeof(uint32_t) - 1) / sizeof(uint32_t) * sizeof(uint32_t);
        m_reply.*length = static_cast<uint32_t>(padded);
        uint8_t* const room = m_blocks.BeginWrite(padded);
        // Once a block has failed, the answer stays incomplete. Its length field is already set,
        // so sending it would make the reader misplace all later blocks.
        m_complete = m_complete && room != nullptr;
        if (room == nullptr)
            return;
        std::fill_n(room, padded, 0);
        fill(reinterpret_cast<char*>(room));
        m_blocks.CommitWrite();
    }

    void Send(bool success)
    {
        m_reply.success = success ? 1 : 0;
        if (m_complete)
            SendToken(kTokenInfoLog, VexoOsUtils::GetProcessID(), BytesOf(m_reply), m_blocks.Unread());
    }

private:
    CompileCheckReply m_reply;
    ShimByteBuffer m_blocks;
    bool m_complete = true;
};

template <Entry GetValue, Entry GetLog>
void AddLog(Answer& answer, Answer::LengthField length, GLuint object)
{
    // The length that GL reports includes the terminating null. Without a log no block is added
    // and the length field keeps its zero.
    if (const GLsizei size = Query<GetValue>(object, GL_INFO_LOG_LENGTH); size > 0)
        answer.AddBlock(length, size, [&](char* room) { CallDriver<GetLog>(object, size, nullptr, room); });
}

void AddShaderInfo(Answer& answer, Answer::LengthField length, GLuint program, GLuint shader)
{
    alignas(uint64_t) char info[kShaderInfoSize] = {};
    const int32_t written =
        CallDriver<Entry::kDrvShaderInfo>(program, shader, ZyvDriver::kShaderInfoSummary, sizeof(info), info);
    // The driver's count may be negative or exceed the buffer: -1 gives an empty block, and 200 is
    // cut to 128.
    const size_t size = std::clamp(written, 0, kShaderInfoSize);
    answer.AddBlock(length, size, [&](char* room) { std::copy_n(info, size, room); });
}

// Calls `visit(length field, shader)`.
template <typename Visit>
void ForEachShader(const FreshProgram& program, Visit visit)
{
    for (size_t stage = 0; stage < kShaderStages.size(); ++stage)
    {
        // A stage that the program lacks has the name 0 and is skipped.
        if (const GLuint shader = program.Shaders()[stage])
            visit(kShaderStages[stage].blockLength, shader);
    }
}

// Links the program if it has compiled, and describes how far it got. True when it linked.
bool AddOutcome(Answer& answer, const FreshProgram& program)
{
    if (!program.Compiled())
    {
        ForEachShader(program, [&](Answer::LengthField length, GLuint shader) {
            // Only the shaders that failed are reported, so a stage that compiled has no block
            // here.
            if (!IsCompiled(shader))
                AddLog<Entry::glGetShaderiv, Entry::glGetShaderInfoLog>(answer, length, shader);
        });
        return false;
    }

    CallDriver<Entry::glLinkProgram>(program.Name());
    if (!IsLinked(program.Name()))
    {
        // A link log belongs to no single stage. It travels as the vertex block, which is free
        // because this path adds no shader logs.
        AddLog<Entry::glGetProgramiv, Entry::glGetProgramInfoLog>(answer, &CompileCheckReply::vertexLength,
                                                                  program.Name());
        return false;
    }

    ForEachShader(program, [&](Answer::LengthField length, GLuint shader) {
        AddShaderInfo(answer, length, program.Name(), shader);
    });
    return true;
}

std::string_view DriverText(GLenum name)
{
    // glGetString gives null on an error, and a string_view must not be built from null.
    const GLubyte* const text = CallDriver<Entry::glGetString>(name);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

void AddDriverName(Answer& answer)
{
    const std::string_view vendor = DriverText(GL_VENDOR);
    const std::string_view renderer = DriverText(GL_RENDERER);
    // The blank is added only between two names, so a missing one leaves no stray space. It must
    // be counted in the size below, as the copy is not bounded by it.
    const std::string_view blank = vendor.empty() || renderer.empty() ? "" : " ";
    answer.AddBlock(&CompileCheckReply::textLength, vendor.size() + blank.size() + renderer.size(), [&](char* room) {
        for (const std::string_view text : {vendor, blank, renderer})
            room = std::ranges::copy(text, room).out;
    });
}

void AnswerCompileCheck(const SourceRequest<CompileCheckRequest>& request)
{
    // Declared first and so destroyed last: the temporary FreshProgram is gone before the
    // suspension ends.
    const SuspendedDriverStates suspended;
    Answer answer(request.header.requestId);
    const bool success = AddOutcome(answer, FreshProgram(request.sources, request.header.mode == kSeparableProgram));
    AddDriverName(answer);
    answer.Send(success);
}

}  // namespace

void AnswerCompileChecks(ProfilerShimState& state)
{
    if (state.programOverrides == nullptr)
        return;
    // Runs until the queue is empty. A payload that can't be parsed is dropped without a reply,
    // and the loop goes on with the next.
    while (const std::optional<Bytes> payload = TakeRequest(state.programOverrides->compileQueue))
    {
        if (const auto request = ParseCompileCheck(*payload))
            AnswerCompileCheck(*request);
    }
}

}  // namespace ZyvShim
