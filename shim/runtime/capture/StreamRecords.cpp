/*
 * Builds the shim's own tokens and hands them to the driver for its capture stream. The context,
 * render target and switch tokens go through WriteToken, which joins a stream header, a fixed
 * record and any trailing entries in one block. A counter token skips that step and goes out as
 * the caller made it. Both paths end in WriteRecord, and nothing is kept between calls.
 */
#include "shim/runtime/capture/StreamRecords.h"

#include "protocol/ByteReader.h"
#include "protocol/Tokens.h"

namespace ZyvShim
{

using namespace ZyvStream;

namespace
{

// kTokenRenderTargetRecord. The attachments follow. Like the header, each lacks the driver's first word.
struct RenderTargetRecord
{
    uint32_t size = sizeof(RenderTargetRecord);
    uint32_t header[ZyvDriver::kRenderTargetHeaderWords - 1] = {};
    uint32_t attachmentBytes = 0;
};
// The fields are 32-bit words without padding, so 56 bytes less the two lengths leave 48, or 12
// header words.
static_assert(HasWireSize<RenderTargetRecord>(56));

// kTokenRenderTargetSwitches. The switches follow.
struct SwitchListRecord
{
    uint32_t size = sizeof(SwitchListRecord);
    uint32_t count = 0;
    uint32_t switchBytes = 0;
};
static_assert(HasWireSize<SwitchListRecord>(12) && HasWireSize<RenderTargetSwitch>(8));

template <typename Element>
Bytes BytesOfAll(const std::vector<Element>& elements)
{
    // The view points into the vector, so it holds only while the vector lives and is not resized.
    return {reinterpret_cast<const uint8_t*>(elements.data()), elements.size() * sizeof(Element)};
}

uint32_t LengthOf(Bytes bytes)
{
    return static_cast<uint32_t>(bytes.size());
}

void WriteRecord(uint32_t tokenId, Bytes record)
{
    CallDriver<Entry::kDrvWriteStreamRecord>(ZyvDriver::kStreamRecordToken, tokenId, record.data(), LengthOf(record));
}

// The driver takes a token in one piece.
void WriteToken(TokenId id, uint32_t argument, Bytes fixed, Bytes entries = {})
{
    // The payload length leaves out the header itself. Three switches give 12 + 3 * 8 = 36 bytes,
    // and the block is larger than that by the header's size.
    const ZYVSTREAMHeader header = {id, LengthOf(fixed) + LengthOf(entries), argument};
    HeapBlock token;
    // Without memory the whole token is dropped, so the stream never gets part of one.
    if (!token.Reserve(sizeof(header) + header.payloadLength))
        return;
    uint8_t* end = token.Data();
    for (const Bytes piece : {BytesOf(header), fixed, entries})
        end = std::ranges::copy(piece, end).out;
    WriteRecord(id, {token.Data(), end});
}

void WriteRenderTarget(const RenderTargetDescriptor& target, uint32_t contextId)
{
    std::vector<uint32_t> attachments;
    // The attachments are laid end to end without their first words. The record gives their total
    // length in bytes, not their number.
    for (const RenderTargetDescriptor::Attachment& attachment : target.attachments)
        attachments.insert(attachments.end(), attachment.begin() + 1, attachment.end());

    RenderTargetRecord record = {.attachmentBytes = LengthOf(BytesOfAll(attachments))};
    std::copy(target.header.begin() + 1, target.header.end(), record.header);
    WriteToken(kTokenRenderTargetRecord, contextId, BytesOf(record), BytesOfAll(attachments));
}

void WriteSwitches(const std::vector<RenderTargetSwitch>& switches, uint32_t contextId)
{
    const SwitchListRecord record = {.count = static_cast<uint32_t>(switches.size()),
                                     .switchBytes = LengthOf(BytesOfAll(switches))};
    WriteToken(kTokenRenderTargetSwitches, contextId, BytesOf(record), BytesOfAll(switches));
}

}  // namespace

void WriteContextRecord(const ProfilerContextState& context)
{
    const DriverContextRecord record = {.contextId = context.id, .handle = context.handle};
    if (context.capturing)
        WriteToken(kTokenDriverRecord, context.id, BytesOf(record));
}

void WriteCounterRecord(const CounterToken& token)
{
    // The token's bytes are written as they are, so the id passed beside them is 0.
    constexpr uint32_t kNoTokenId = 0;
    WriteRecord(kNoTokenId, BytesOf(token));
}

void WriteRenderTargetRecords(const RenderTargetTracking& tracking, uint32_t contextId)
{
    for (const RenderTargetDescriptor& target : tracking.renderTargets)
        WriteRenderTarget(target, contextId);
    // Without switches the token is left out altogether, rather than written with a count of 0.
    if (!tracking.renderTargetSwitches.empty())
        WriteSwitches(tracking.renderTargetSwitches, contextId);
}

}  // namespace ZyvShim
