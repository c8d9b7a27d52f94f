// The switches with which a host changes what the application's calls do.
#pragma once

#include "shim/runtime/utils/Relaxed.h"

#include <cstdint>
#include <initializer_list>

namespace ZyvShim
{

// Changed under the shim lock; tested and copied without it.
template <typename Bit>
class FlagSet
{
public:
    constexpr FlagSet() = default;
    constexpr FlagSet(std::initializer_list<Bit> bits) : m_word(WordOf(bits)) {}

    bool Test(Bit bit) const { return TestAny({bit}); }
    bool TestAny(std::initializer_list<Bit> bits) const { return (m_word & WordOf(bits)) != 0; }

    // Whether any of these bits is set in one of the two and not in the other.
    bool Differs(const FlagSet& other, std::initializer_list<Bit> bits) const
    {
        return ((m_word ^ other.m_word) & WordOf(bits)) != 0;
    }

    void Set(Bit bit, bool on = true) { m_word = (m_word & ~WordOf({bit})) | (on ? WordOf({bit}) : 0); }
    void Add(const FlagSet& other) { m_word = m_word | other.m_word; }
    void Clear(std::initializer_list<Bit> bits) { m_word = m_word & ~WordOf(bits); }

private:
    static constexpr uint32_t WordOf(std::initializer_list<Bit> bits)
    {
        uint32_t word = 0;
        for (const Bit bit : bits)
            word |= 1U << static_cast<uint32_t>(bit);
        return word;
    }

    Relaxed<uint32_t> m_word;
};

// For the whole process.
enum class Control : uint32_t
{
    SkipEglCalls = 0,
    SkipSwaps = 1,
    FinishAfterSwap = 2,
    DriverBit3 = 3,  // mirrored to kDrvControlBit3
};

// For one context.
enum class Override : uint32_t
{
    ApplyPending = 1,  // the forced render state has changed and is set before the next draw
    SkipGlesCalls = 2,
    Bit3 = 3,  // hosts can switch it; nothing acts on it
    SkipFinish = 4,
    SkipFlush = 5,
    CullOff = 6,
    CullAll = 7,
    CullBack = 8,
    CullFront = 9,
    SkipColorClears = 10,
    SkipDepthClears = 11,
    SkipStencilClears = 12,
    SkipArrayDraws = 13,
    SkipElementDraws = 14,
    SkipBufferDraws = 15,        // draws that read an attribute from a buffer object
    SkipClientMemoryDraws = 16,  // all other draws
    TinyScissor = 17,
    BlendOff = 18,
    StencilOff = 19,
    StencilNever = 20,
    DepthOff = 21,
    DepthNever = 22,
    NoColorWrites = 23,
    TinyViewport = 24,
    DriverOptionA = 25,
    ProgramOverrides = 26,
    DriverOptionB1 = 27,
    DriverOptionB2 = 28,
    MultisampleOff = 29,
};

using ControlFlags = FlagSet<Control>;
using OverrideFlags = FlagSet<Override>;

}  // namespace ZyvShim
