#pragma once

#include "protocol/ByteReader.h"
#include "protocol/Records.h"

namespace ZyvShim
{

// One token from the host.
struct Command
{
    ZyvStream::ZYVSTREAMHeader header;
    ZyvStream::Bytes payload;

    // The payload as a record. A word that the payload does not hold whole reads as 0.
    template <typename Record>
    Record As() const
    {
        uint8_t bytes[sizeof(Record)] = {};
        const size_t wholeWords = payload.size() - payload.size() % sizeof(uint32_t);
        std::copy_n(payload.begin(), std::min(wholeWords, sizeof(bytes)), bytes);
        return std::bit_cast<Record>(bytes);
    }

    // The value of a command that sets one number.
    uint32_t Value() const { return As<ZyvStream::Setting>().value; }

    // Whether a command that switches something asks for on.
    bool SwitchesOn() const { return As<uint32_t>() == 1; }
};

}  // namespace ZyvShim
