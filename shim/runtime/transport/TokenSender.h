// Sending tokens to the host. Any thread may; the shim lock keeps their frames whole.
#pragma once

#include "protocol/ByteReader.h"
#include "protocol/Records.h"
#include "protocol/Tokens.h"

namespace ZyvShim
{

enum class SendResult : uint32_t
{
    Sent = 0,
    ShortWrite = 1,
    LengthMismatch = 5,
    NotConnected = 8,
};

// The payload is `first` followed by `second`, so that a record and a body need not be copied together.
SendResult SendTokenToHost(const ZyvStream::ZYVSTREAMHeader& header, ZyvStream::Bytes first, ZyvStream::Bytes second);

inline SendResult SendToken(ZyvStream::TokenId id, uint32_t argument, ZyvStream::Bytes first = {},
                            ZyvStream::Bytes second = {})
{
    return SendTokenToHost({id, static_cast<uint32_t>(first.size() + second.size()), argument}, first, second);
}

}  // namespace ZyvShim
