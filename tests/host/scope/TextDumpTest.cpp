#include "host/scope/GPUScopeParser.h"
#include "host/scope/GpuScopeNames.h"
#include "tests/host/scope/ScopeStreamBuilder.h"
#include "tests/support/Environment.h"

#include <gmock/gmock.h>

namespace ZyvTest
{
namespace
{

const std::string kPayloadText =
    ",payload[0]=1(1),payload[1]=0(0),payload[2]=2(2),payload[3]=3(3),payload[4]=4(4),payload[5]=5(5),payload[6]=6(6)"
    ",payload[7]=5(5),payload[8]=8(8),payload[9]=5(5)\n";
const std::string kProgramLine =
    "Packet=Program,programPtr=a,vertex=b,fragment=c,geometry=d,tessControl=e,tessEval=f,compute=10\n";

class TextDump : public testing::Test
{
protected:
    bool Dump(GPUScopeParser& parser, const ScopeStreamBuilder& stream, bool append = false)
    {
        const ByteVector bytes = stream.Bytes();
        return parser.Dump(bytes.data(), bytes.size(), m_path, append);
    }

    TemporaryFolder m_folder;
    std::filesystem::path m_path = m_folder.Path() / "dump.csv";
};

TEST_F(TextDump, WritesFamily1)
{
    ScopeStreamBuilder stream = EveryPacketStream({.version = 15, .counters = {{0, 0}, {27, 0}}});
    EXPECT_TRUE(Dump(*GPUScopeParser::Create(kGpuScopeApiWyx, ""), stream));
    const std::string values = ",NumCounters=2,Value[0]=00000000000003e8(1000),Value[1]=00000000000003e8(1000)\n";
    EXPECT_EQ(ReadText(m_path),
              "Packer=Header,Version=15,ScopeMode=6,NumCounters=2,Counter[0]=0:0,Counter[1]=27:0\n"
              "Packet=Data,Marker=WyxGpuScopeMarkerTimeSync" +
                  kPayloadText +
                  "Packet=Surface,Size=640x480,RT=1,MSAA=1,Stencil=8,Depth=24,Color=32,NumBins=1,Bin Size=640x480"
                  ",SurfacePtrHi=ab,SurfacePtrLo=cd,RenderMode=WyxRenderModeHwVizBinning,BucketId=0,TiledMask=0"
                  ",CompressedMask=0\n" +
                  kProgramLine + "Packet=Stage,Stage=WyxGpuScopeStageRender,Event=WyxGpuScopeEventHeader" + values +
                  "Packet=Drawcall,Stage=WyxGpuScopeStageRender,Drawtype=WyxGpuScopeDrawtypeBegin,DrawId=12" + values +
                  "Packet=Marker,Marker=WyxGpuScopeMarkerNewFrame\n");
}

TEST_F(TextDump, WritesFamily2)
{
    ScopeStreamBuilder stream = EveryPacketStream({.api = kGpuScopeApiZyvgl, .version = 18, .counters = {}});
    EXPECT_TRUE(Dump(*GPUScopeParser::Create(kGpuScopeApiZyvgl, ""), stream));
    EXPECT_EQ(ReadText(m_path),
              "Packet=Header,Version=18,NumCounters=0\n"
              "Packet=Data,Marker=ZyvglGpuScopeMarkerTimeSync" +
                  kPayloadText +
                  "Packet=Surface,Size=640x480,RT=1,MSAA=1,Stencil=8,Depth=24,Color=256,NumBins=1,Bin Size=640x480"
                  ",SurfacePtrHi=ab,SurfacePtrLo=cd,RenderMode=ZyvglRenderModeHwVizBinning,SubpassIdx=0,TiledMask=0"
                  ",CompressedMask=0\n" +
                  kProgramLine +
                  "Packet=Stage,Stage=ZyvglGpuScopeStageRender,Event=ZyvglGpuScopeEventHeader,NumCounters=0\n"
                  "Packet=Drawcall,Stage=ZyvglGpuScopeStageRender,Drawtype=ZyvglGpuScopeDrawtypeBegin,DrawId=12"
                  ",NumCounters=0\n");
}

TEST_F(TextDump, TakesTheCallbacksPlaceOnlyWhileItLasts)
{
    struct ErrorCount : GpuScopeCallback
    {
        void ProcessError(GPUScopeParser*, const GpuScopeError&) override { ++errors; }
        int errors = 0;
    } callback;
    const auto parser = GPUScopeParser::Create(kGpuScopeApiWyx, "");
    parser->SetCallback(&callback);
    const ScopeStreamBuilder bad = ScopeStreamBuilder({.counters = {}}).Words({8});
    const std::string text = "Packer=Header,Version=17,ScopeMode=6,NumCounters=0\nERROR=2=Invalid packet enum\n";

    EXPECT_FALSE(Dump(*parser, bad));
    EXPECT_FALSE(Dump(*parser, bad));
    EXPECT_FALSE(Dump(*parser, bad, /*append=*/true));
    EXPECT_EQ(ReadText(m_path), text + text);
    m_path = m_folder.Path() / "missing" / "dump.csv";
    EXPECT_FALSE(Dump(*parser, ScopeStreamBuilder()));
    EXPECT_EQ(callback.errors, 0);

    EXPECT_FALSE(parser->Parse(bad.Bytes().data(), bad.Bytes().size()));
    EXPECT_EQ(callback.errors, 1);
}

TEST(ScopeNames, GapsAndTheEndsOfTables)
{
    EXPECT_EQ(WyxGpuScopeDrawtypeName(4), "Invalid 4");
    EXPECT_EQ(WyxGpuScopeDrawtypeName(9), "WyxGpuScopeDrawtypeInstancedDraw");
    EXPECT_EQ(WyxGpuScopeDrawtypeName(10), "Invalid 10");
    EXPECT_EQ(ZyvglGpuScopeDrawtypeName(4), "ZyvglGpuScopeDrawtypeBlit");
    EXPECT_EQ(WyxGpuScopeMarkerName(0xFFFFFFFF), "Invalid -1");
}

}  // namespace
}  // namespace ZyvTest
