/*
 * Feeds hand-built streams to the scope parser and compares what its callbacks deliver. Parsed
 * owns the parser and is its callback: it flattens packets into lists of 64-bit numbers and errors
 * into a code and a message, so expectations are plain lists. Those lists are emptied before a
 * parse while the parser lives on, which lets tests show what carries over from one stream to the
 * next. A delivered header counts as a packet and comes first. The last test reads renderer
 * strings without a parser.
 */
#include "host/scope/GPUScopeParser.h"
#include "host/scope/GpuGeneration.h"
#include "tests/host/scope/ScopeStreamBuilder.h"

#include <gmock/gmock.h>

#include <set>

namespace ZyvTest
{
namespace
{

using testing::ElementsAre;
using testing::IsEmpty;

using Numbers = std::vector<uint64_t>;

constexpr uint32_t kWyx = kGpuScopeApiWyx;
constexpr uint32_t kZyvgl = kGpuScopeApiZyvgl;
constexpr const char* kGeneration3 = "Velmar (TM) 530";
constexpr const char* kGeneration4 = "Velmar (TM) 640";

// Keeps each packet as the list of its fields.
class Parsed final : public GpuScopeCallback
{
public:
    // The parser is given this object's address, so a Parsed must stay where it was built. Create
    // has to return a parser for an unknown API too, because the pointer is used unchecked and the
    // error is expected from Parse.
    explicit Parsed(uint32_t api, const char* renderer = kGeneration3) : m_parser(GPUScopeParser::Create(api, renderer))
    {
        m_parser->SetCallback(this);
    }

    // From an odd address, and with nothing to spare behind it.
    bool Parse(ByteVector stream)
    {
        packets.clear();
        errors.clear();
        // The extra byte in front moves the stream off the allocation's alignment. The vector is
        // taken by value because it is changed here.
        stream.insert(stream.begin(), 0);
        stream.shrink_to_fit();
        return m_parser->Parse(stream.data() + 1, stream.size() - 1);
    }
    bool Parse(const ScopeStreamBuilder& stream) { return Parse(stream.Bytes()); }

    std::vector<Numbers> packets;
    std::vector<std::string> errors;

private:
    // A template, so that lists of other types, such as the payload, can be appended and widened
    // to 64 bits.
    template <typename Rest = Numbers>
    void Keep(Numbers fields, const Rest& rest = {})
    {
        for (const uint64_t field : rest)
            fields.push_back(field);
        packets.push_back(fields);
    }

    void KeepSurface(const GpuScopeSurfaceLayout& s, const Numbers& rest)
    {
        Keep({s.width, s.height, s.renderTargets, s.msaa, s.stencil, s.depth, s.color, s.binCount, s.binWidth,
              s.binHeight, s.surfacePtrLo, s.surfacePtrHi},
             rest);
    }

    void ProcessWyxHeader(GPUScopeParser*, const WyxGpuScopeHeaderPacket& p) override
    {
        Keep({p.version, p.counters.size()});
    }
    void ProcessWyxStage(GPUScopeParser*, const WyxGpuScopeStagePacket& p) override
    {
        Keep({p.stage, p.event}, p.values);
    }
    void ProcessWyxDrawcall(GPUScopeParser*, const WyxGpuScopeDrawcallPacket& p) override
    {
        Keep({p.stage, p.drawtype, p.drawId}, p.values);
    }
    void ProcessWyxSurface(GPUScopeParser*, const WyxGpuScopeSurfacePacket& p) override
    {
        KeepSurface(p, {p.renderMode, p.bucketId, p.tiledMask, p.compressedMask, p.flags});
    }
    void ProcessWyxProgram(GPUScopeParser*, const WyxGpuScopeProgramPacket& p) override
    {
        Keep({p.programPtr, p.compute});
    }
    void ProcessWyxMarker(GPUScopeParser*, const WyxGpuScopeMarkerPacket& p) override { Keep({p.marker}); }
    void ProcessWyxData(GPUScopeParser*, const WyxGpuScopeDataPacket& p) override { Keep({}, p.payload); }

    void ProcessZyvglHeader(GPUScopeParser*, const ZyvglGpuScopeHeaderPacket& p) override
    {
        Keep({p.version, p.counters.size()});
    }
    // The parser argument may be null here because the Wyx handlers that the Zyvgl ones forward to
    // do not use it.
    void ProcessZyvglStage(GPUScopeParser*, const ZyvglGpuScopeStagePacket& p) override { ProcessWyxStage(nullptr, p); }
    void ProcessZyvglDrawcall(GPUScopeParser*, const ZyvglGpuScopeDrawcallPacket& p) override
    {
        ProcessWyxDrawcall(nullptr, p);
    }
    void ProcessZyvglSurface(GPUScopeParser*, const ZyvglGpuScopeSurfacePacket& p) override
    {
        const auto& more = p.additional;
        KeepSurface(p,
                    {p.renderMode, p.subpassIndex, p.tiledMask, p.compressedMask, more[0], more[1], more[2], more[3]});
    }
    void ProcessZyvglProgram(GPUScopeParser*, const ZyvglGpuScopeProgramPacket& p) override
    {
        ProcessWyxProgram(nullptr, p);
    }
    void ProcessZyvglData(GPUScopeParser*, const ZyvglGpuScopeDataPacket& p) override { ProcessWyxData(nullptr, p); }

    void ProcessError(GPUScopeParser* parser, const GpuScopeError& error) override
    {
        EXPECT_EQ(parser, m_parser.get());
        errors.push_back(std::to_string(error.code) + " " + error.message);
    }

    std::unique_ptr<GPUScopeParser> m_parser;
};

// The same words go to every version; only the length of the surface differs.
TEST(ScopeParser, DecodesEverySupportedVersion)
{
    // Halved, this word gives stage 0x9C63 and event 0x8001. In the layout with draw ids, the top
    // 5 bits give stage 19, the next 5 draw type 17 and the low 22 the id 0x238001.
    constexpr uint32_t kEventWord = 0x9C63'8001;
    // Sent low word first, as 2 and then 1.
    constexpr uint64_t kValue = 0x1'0000'0002;
    // The lowest four bits are render mode 10 and the next eight are 0x9A. Bits above them are set
    // as well, so a mask that is too wide shows up.
    constexpr uint32_t kFlags = 0xFFFE'E9AA;
    // The first word is the packet type. The format word 0x20180429 holds 9 render targets, msaa
    // 2, stencil 4, depth 24 and colour 32. Wyx up to version 8 is expected to deliver the last
    // three times eight, as 32, 192 and 256, and Zyvgl the colour alone.
    const std::vector<uint32_t> surfaceWords = {3, 64, 48, 0x2018'0429, 6, 32, 16, 0xAA, 0xBB, kFlags, 91, 92, 93, 94};

    const Numbers halfStage = {0x9C63, 0x8001, kValue};
    const Numbers wyxDraw = {0x9C63, 0x8001, 0xFFFFFFFF, kValue};
    const Numbers zyvglDraw = {0x9C63, 0x8001, 0, kValue};
    const Numbers drawWithId = {19, 17, 0x23'8001, kValue};
    const Numbers wyxSurface = {64, 48, 9, 2, 4, 24, 32, 6, 32, 16, 0xAA, 0xBB, 10, 0x9A, 5, 6, kFlags};
    const auto zyvglSurface = [](uint64_t a, uint64_t b, uint64_t c, uint64_t d) {
        return Numbers{64, 48, 9, 2, 4, 24, 256, 6, 32, 16, 0xAA, 0xBB, 10, 0x9A, 5, 6, a, b, c, d};
    };
    const struct
    {
        uint32_t api, first, last;
        // Counted in words, without the packet type. The five words of Wyx version 1 have no bin
        // fields, so 6 and 32 land in the two halves of the pointer. A wrong length would also
        // misplace the program and data packets that follow.
        int surfaceLength;
        Numbers stage, drawcall, surface;
    } ranges[] = {
        {kWyx, 1, 1, 5, halfStage, wyxDraw, {64, 48, 9, 2, 32, 192, 256, 0, 0, 0, 6, 32, 0, 0, 0, 0, 0}},
        {kWyx, 2, 6, 9, halfStage, wyxDraw, {64, 48, 9, 2, 32, 192, 256, 6, 32, 16, 0xAA, 0xBB, 0, 0, 0, 0, kFlags}},
        {kWyx,
         7,
         8,
         9,
         halfStage,
         wyxDraw,
         {64, 48, 9, 2, 32, 192, 256, 6, 32, 16, 0xAA, 0xBB, 10, 0x9A, 0, 0, kFlags}},
        {kWyx, 9, 14, 9, halfStage, wyxDraw, wyxSurface},
        {kWyx, 15, 17, 9, {19, 0x463'8001, kValue}, drawWithId, wyxSurface},
        {kZyvgl, 0, 8, 9, halfStage, zyvglDraw, zyvglSurface(0, 0, 0, 0)},
        {kZyvgl, 10, 13, 9, halfStage, zyvglDraw, zyvglSurface(0, 0, 0, 0)},
        {kZyvgl, 14, 16, 11, halfStage, zyvglDraw, zyvglSurface(91, 92, 0, 0)},
        {kZyvgl, 17, 17, 13, halfStage, zyvglDraw, zyvglSurface(91, 92, 93, 94)},
        {kZyvgl, 18, 18, 13, {19, 0x8001, kValue}, drawWithId, zyvglSurface(91, 92, 93, 94)},
    };

    // One parser for each family, which has to change its reader as the versions pass.
    Parsed wyx(kWyx), zyvgl(kZyvgl);
    for (const auto& range : ranges)
    {
        for (uint32_t version = range.first; version <= range.last; ++version)
        {
            SCOPED_TRACE(testing::Message() << "family " << range.api << ", version " << version);
            ScopeStreamBuilder stream({.api = range.api, .version = version});
            stream.Words({1, kEventWord, 2, 1}).Words({2, kEventWord, 2, 1});
            stream.Words({surfaceWords.begin(), surfaceWords.begin() + 1 + range.surfaceLength});
            stream.Words({4, 11, 12, 13, 14, 15, 16, 17}).Data(1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});

            Parsed& parsed = range.api == kWyx ? wyx : zyvgl;
            EXPECT_TRUE(parsed.Parse(stream));
            EXPECT_EQ(parsed.packets, (std::vector<Numbers>{{version, 1},
                                                            range.stage,
                                                            range.drawcall,
                                                            range.surface,
                                                            {11, 17},
                                                            {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}));
        }
    }
}

// The delivered count includes the header: a refused version or API gives 0, a fault in a later
// packet at least 1. A second header, type 0, ends the parse with false but without an error. The
// highest known type is 7 for Wyx and 6 for Zyvgl, both refused as RegData, and one above that is
// an invalid enum.
TEST(ScopeParser, SaysWhyAStreamIsRefusedAndRecovers)
{
    const auto stream = [](uint32_t api, uint32_t version) {
        return ScopeStreamBuilder({.api = api, .version = version});
    };
    const struct
    {
        uint32_t api;
        ScopeStreamBuilder stream;
        size_t delivered;
        std::vector<std::string> errors;
    } cases[] = {
        {kWyx, stream(kWyx, 0), 0, {"3 Invalid GPUSCOPE version: 0"}},
        {kWyx, stream(kWyx, 18), 0, {"5 Unsupported GPUSCOPE version: 18"}},
        {kZyvgl, stream(kZyvgl, 9), 0, {"5 Unsupported GPUSCOPE version: 9"}},
        {kZyvgl, stream(kZyvgl, 19), 0, {"5 Unsupported GPUSCOPE version: 19"}},
        {3, stream(kWyx, 17), 0, {"4 Unsupported API"}},
        {kWyx, stream(kWyx, 17).Words({0, 5, 1}), 1, {}},
        {kWyx, stream(kWyx, 17).Surface().Words({8}), 2, {"2 Invalid packet enum"}},
        {kZyvgl, stream(kZyvgl, 17).Words({7}), 1, {"2 Invalid packet enum"}},
        {kWyx, stream(kWyx, 17).Words({7, 0}), 1, {"2 RegData packet unsupported"}},
        {kZyvgl, stream(kZyvgl, 17).Words({6, 0}), 1, {"2 RegData packet unsupported"}},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(&test - cases);
        Parsed parsed(test.api);
        EXPECT_FALSE(parsed.Parse(test.stream));
        EXPECT_EQ(parsed.packets.size(), test.delivered);
        EXPECT_EQ(parsed.errors, test.errors);
        // The same parser must accept a good stream after the failure, except for API 3, which no
        // stream can satisfy.
        EXPECT_EQ(parsed.Parse(stream(test.api, 17)), test.api != 3);
    }
}

TEST(ScopeParser, ACutAnywhereKeepsThePacketsBeforeIt)
{
    for (const uint32_t api : {kWyx, kZyvgl})
    {
        const ScopeHeader header = {.api = api, .version = 17};
        ScopeStreamBuilder stream(header);
        const size_t headerSize = stream.Bytes().size();
        // Each call lengthens the same stream, and a braced list evaluates its elements from left
        // to right, so these are the ends of successive packets. For Wyx they are 24, 40, 56, 96,
        // 128 and 176 bytes. In an ordinary function call the order would not be guaranteed.
        const std::set<size_t> ends = {headerSize,
                                       stream.Stage(3, 1, {7}).Bytes().size(),
                                       stream.Drawcall(3, 1, 1, {8}).Bytes().size(),
                                       stream.Surface().Bytes().size(),
                                       stream.Program({}).Bytes().size(),
                                       stream.Data(1).Bytes().size()};
        const ByteVector whole = stream.Bytes();
        Parsed parsed(api);
        for (size_t size = 1; size <= whole.size(); ++size)
        {
            SCOPED_TRACE(testing::Message() << "family " << api << ", size " << size);
            // The leading size word still states the full length after a cut, so the parser has to
            // go by the size of the buffer.
            EXPECT_EQ(parsed.Parse({whole.begin(), whole.begin() + size}), ends.contains(size));
            // Counts the ends at or below this size. For Wyx, 50 bytes hold the header and the
            // stage, so two packets arrive although the parse fails.
            EXPECT_EQ(parsed.packets.size(), std::distance(ends.begin(), ends.upper_bound(size)));
            if (ends.contains(size))
                EXPECT_THAT(parsed.errors, IsEmpty());
            else if (size < headerSize - sizeof(GpuScopeCounter))
                EXPECT_THAT(parsed.errors, ElementsAre("3 Stream is shorter than its header"));
            else if (size < headerSize)
                EXPECT_THAT(parsed.errors, ElementsAre("3 Counter count exceeds the stream"));
            else
                EXPECT_THAT(parsed.errors, ElementsAre("3 Packet is cut off"));
        }
    }
}

TEST(ScopeParser, FollowsTheCounterCountOfEachStream)
{
    Parsed parsed(kWyx);
    EXPECT_TRUE(parsed.Parse(ScopeStreamBuilder().Stage(3, 1, {7})));
    // Without counters a stage is just two words. A parser that kept the earlier count of one
    // would take the marker's two words for a counter value and lose the marker.
    EXPECT_TRUE(parsed.Parse(ScopeStreamBuilder({.counters = {}}).Stage(3, 1, {}).Marker(6)));
    EXPECT_EQ(parsed.packets, (std::vector<Numbers>{{17, 0}, {3, 1}, {6}}));

    // Times eight, this count would wrap around to one counter in 32 bits.
    ByteVector stream = ScopeStreamBuilder().Bytes();
    // Byte 15 is the top byte of the Wyx counter count, which becomes 0x80000001. Times eight that
    // is 0x400000008, or 8 once cut to 32 bits.
    stream[15] = 0x80;
    EXPECT_FALSE(parsed.Parse(stream));
    EXPECT_THAT(parsed.errors, ElementsAre("3 Counter count exceeds the stream"));
}

TEST(ScopeParser, OnlyGeneration3HasAnInvalidCounterValue)
{
    ScopeStreamBuilder stream({.counters = {{0, 0}, {1, 1}}});
    // On generation 3 this stage raises two errors and is not delivered, which leaves the header
    // as the one packet.
    stream.Stage(3, 1, {5, 0x0007000100000001});
    Parsed third(kWyx, kGeneration3);
    EXPECT_FALSE(third.Parse(stream));
    EXPECT_THAT(third.errors, ElementsAre("1 Invalid counter", "3 Invalid counter value"));
    EXPECT_EQ(third.packets.size(), 1u);
    EXPECT_TRUE(Parsed(kWyx, kGeneration4).Parse(stream));
}

// A time sync ends in three tick values, each a low and a high word. In the Zyvgl case with marker
// 7, the first is 0x20 with high word 7. The second has the same low word and gets 7 in place of
// 99; the third has a lower one, 0x10, which counts as a wrap and gets 8. The last two cases use
// markers that are no time sync in their family and must pass unchanged.
TEST(ScopeParser, RepairsTheHighWordsOfTimeSyncs)
{
    const struct
    {
        uint32_t api, marker;
        std::array<uint32_t, 6> ticks, repaired;
    } cases[] = {
        {kWyx, 5, {0x30, 0, 0x20, 0, 0x10, 0}, {0x30, 2, 0x20, 1, 0x10, 1}},
        {kWyx, 5, {0x10, 0, 0x20, 0, 0x30, 0}, {0x10, 0, 0x20, 0, 0x30, 0}},
        {kWyx, 9, {0x30, 0, 0x10, 0, 0x20, 0}, {0x30, 0, 0x10, 1, 0x20, 1}},
        {kZyvgl, 4, {0x30, 0, 0x10, 0, 0x10, 0}, {0x30, 0, 0x10, 1, 0x10, 1}},
        {kZyvgl, 7, {0x20, 7, 0x20, 99, 0x10, 99}, {0x20, 7, 0x20, 7, 0x10, 8}},
        {kWyx, 4, {0x30, 0, 0x20, 0, 0x10, 0}, {0x30, 0, 0x20, 0, 0x10, 0}},
        {kZyvgl, 5, {0x30, 0, 0x20, 0, 0x10, 0}, {0x30, 0, 0x20, 0, 0x10, 0}},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(&test - cases);
        GpuScopePayload payload = {};
        // Fills the last six of the ten payload words and leaves the first four zero.
        std::copy_backward(test.ticks.begin(), test.ticks.end(), payload.end());
        Parsed parsed(test.api);
        ASSERT_TRUE(parsed.Parse(ScopeStreamBuilder({.api = test.api}).Data(test.marker, payload)));
        const Numbers& delivered = parsed.packets.at(1);
        EXPECT_THAT(Numbers(delivered.end() - 6, delivered.end()), testing::ElementsAreArray(test.repaired));
    }
}

// Each digit is the stage of one packet after the header. Relabelling turns the complete stage 3
// pair into 1s, leaves the lone stage header at 3, turns the first bin's begin and draw into 1s
// and keeps the other two bins at 3, which gives 22 11 3 11 3333.
TEST(ScopeParser, RelabelsTheVisibilityPassOfVersion8OnGeneration4)
{
    // The surface comes in a stream of its own: its effect lasts into the next.
    const auto stagesAfterSurface = [](Parsed& parsed, uint32_t version, uint32_t renderMode) {
        const ScopeHeader header = {.api = kZyvgl, .version = version, .counters = {}};
        EXPECT_TRUE(parsed.Parse(ScopeStreamBuilder(header).Surface({.flags = renderMode})));
        ScopeStreamBuilder stream(header);
        stream.WholeStage(2, {}, {}).WholeStage(3, {}, {}).Stage(3, ZyvglGpuScopeEventHeader, {});
        for (int bin = 0; bin < 3; ++bin)
            stream.Drawcall(3, ZyvglGpuScopeDrawtypeBegin, 0, {}).Drawcall(3, ZyvglGpuScopeDrawtypeDraw, 0, {});
        EXPECT_TRUE(parsed.Parse(stream));

        std::string stages;
        for (size_t i = 1; i < parsed.packets.size(); ++i)
            stages += std::to_string(parsed.packets[i][0]);
        return stages;
    };
    const std::string relabelled = "22113113333";
    const std::string unchanged = "22333333333";
    Parsed fourth(kZyvgl, kGeneration4), third(kZyvgl, kGeneration3);
    EXPECT_EQ(stagesAfterSurface(fourth, 8, ZyvglRenderModeHwVizBinning), relabelled);
    EXPECT_EQ(stagesAfterSurface(fourth, 8, ZyvglRenderModeBinning), unchanged);
    // Repeated after a surface in another mode, to show that the relabelling comes back on the
    // same parser.
    EXPECT_EQ(stagesAfterSurface(fourth, 8, ZyvglRenderModeHwVizBinning), relabelled);
    EXPECT_EQ(stagesAfterSurface(fourth, 7, ZyvglRenderModeHwVizBinning), unchanged);
    EXPECT_EQ(stagesAfterSurface(third, 8, ZyvglRenderModeHwVizBinning), unchanged);
}

// The number must fill the rest of the string. 4294967936 is 2^32 + 640 and would pass for 640 if
// it were cut to 32 bits. Generations do not rise with the model number: 799 gives 5, but 830
// gives 4.
TEST(GpuGeneration, ComesFromTheWholeRendererString)
{
    const std::pair<const char*, uint32_t> models[] = {
        {"299", 0}, {"306", 1}, {"400", 2}, {"599", 3},    {"640", 4},        {"700", 5},
        {"799", 5}, {"830", 4}, {"", 0},    {"640 v2", 0}, {"4294967936", 0}, {"-640", 0},
    };
    for (const auto& [model, generation] : models)
        EXPECT_EQ(GpuGenerationFromRenderer(std::string("Velmar (TM) ") + model), generation) << model;
    EXPECT_EQ(GpuGenerationFromRenderer("A Velmar (TM) 640"), 0u);
}

}  // namespace
}  // namespace ZyvTest
