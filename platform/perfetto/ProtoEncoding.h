// The protocol-buffer wire format.
#pragma once

#include <cstddef>
#include <cstdint>

namespace perfetto::internal
{

enum WireType : uint32_t
{
    kWireVarint = 0,
    kWireFixed64 = 1,
    kWireBytes = 2,
    kWireFixed32 = 5,
};

inline constexpr unsigned kWireTypeBits = 3;
inline constexpr unsigned kVarintBits = 7;
inline constexpr uint8_t kVarintMore = 1U << kVarintBits;
inline constexpr uint8_t kVarintValueMask = kVarintMore - 1;

// A varint may be padded, so room for a length can be set aside before the length is known.
inline constexpr size_t kPaddedLengthSize = 4;

inline void StorePaddedLength(char* destination, size_t length)
{
    for (size_t i = 0; i < kPaddedLengthSize; ++i, length >>= kVarintBits)
        destination[i] = static_cast<char>((length & kVarintValueMask) | (i + 1 < kPaddedLengthSize ? kVarintMore : 0));
}

}  // namespace perfetto::internal
