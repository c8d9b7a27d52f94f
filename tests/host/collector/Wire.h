// Tokens and frames as a shim writes them.
#pragma once

#include "protocol/ByteReader.h"
#include "protocol/Records.h"
#include "protocol/Tokens.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string_view>
#include <vector>

namespace ZyvTest
{

using ByteVector = std::vector<uint8_t>;

// Copies the pieces in order, so the views need to last only for the call.
inline ByteVector Join(std::initializer_list<ZyvStream::Bytes> pieces)
{
    ByteVector bytes;
    for (const ZyvStream::Bytes piece : pieces)
        std::copy(piece.begin(), piece.end(), std::back_inserter(bytes));
    return bytes;
}

// The header's length counts the payload alone; without a payload the token is a bare header.
inline ByteVector MakeToken(uint32_t id, uint32_t argument = 0, ZyvStream::Bytes payload = {})
{
    const ZyvStream::ZYVSTREAMHeader header = {id, static_cast<uint32_t>(payload.size()), argument};
    return Join({ZyvStream::BytesOf(header), payload});
}

// Like a token's length, byteCount leaves out the header it stands in, so empty contents give 0.
inline ByteVector MakeFrame(ZyvStream::Bytes contents)
{
    const ZyvStream::ZYVSTREAMBuffer frame = {.byteCount = static_cast<uint32_t>(contents.size())};
    return Join({ZyvStream::BytesOf(frame), contents});
}

// The pid goes into the token's argument as well as the record. The renderer is fixed, so pid 7
// with the name "again" is reported as "connected 7 again Renderer".
inline ByteVector IdentificationToken(uint32_t pid, std::string_view name)
{
    ZyvStream::ProcessIdentification identification = {.pid = pid};
    ZyvStream::SetText(identification.name, name);
    ZyvStream::SetText(identification.renderer, "Renderer");
    return MakeToken(ZyvStream::kTokenProcessInfo, pid, ZyvStream::BytesOf(identification));
}

// `File` is SnapshotFile or ScreenshotFile.
template <typename File>
ByteVector FileToken(uint32_t id, std::string_view path)
{
    File file;
    ZyvStream::SetText(file.path, path);
    return MakeToken(id, 0, ZyvStream::BytesOf(file));
}

}  // namespace ZyvTest
