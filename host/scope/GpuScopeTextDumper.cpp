/*
 * Writes each packet or error it receives as one line of comma-separated Key=Value text. The
 * callback methods are thin: they pass the record to a Write function shared by both API families,
 * together with the table of names for their own family. Helpers that write a list of counters or
 * values also end the line, so nothing may be written after them. Records are formatted during the
 * call, and none is kept.
 */
#include "host/scope/GpuScopeTextDumper.h"

#include "host/scope/GpuScopeNames.h"

#include <iomanip>
#include <locale>

namespace
{

constexpr int kCounterValueDigits = 16;

// Wraps a number so that << can print it in hexadecimal. `digits` is a minimum width, and 0 means
// no padding.
struct Hex
{
    uint64_t value;
    int digits = 0;
};

std::ostream& operator<<(std::ostream& out, Hex hex)
{
    // The stream keeps its number base, so it is set back to decimal for the counts and indexes
    // that follow. The width applies to one output only, and the '0' fill that stays behind has no
    // effect without a width. The value 26 with 16 digits prints as 000000000000001a.
    return out << std::hex << std::setfill('0') << std::setw(hex.digits) << hex.value << std::dec;
}

std::ostream& EndLine(std::ostream& out)
{
    // Flushing at each line hands finished lines to the system at once, so they survive if the
    // process ends abruptly. The price is a write for every packet.
    return out.put('\n').flush();
}

void WriteCounters(std::ostream& out, const std::vector<GpuScopeCounter>& counters)
{
    // The count comes first, so a header without counters still gives a complete line with
    // NumCounters=0.
    out << ",NumCounters=" << counters.size();
    for (size_t i = 0; i < counters.size(); ++i)
        out << ",Counter[" << i << "]=" << counters[i].group << ':' << counters[i].countable;
    out << EndLine;
}

void WriteValues(std::ostream& out, const CounterValues& values)
{
    out << ",NumCounters=" << values.size();
    // Each value appears twice, padded hexadecimal and then decimal: 26 as the first value gives
    // Value[0]=000000000000001a(26).
    for (size_t i = 0; i < values.size(); ++i)
        out << ",Value[" << i << "]=" << Hex{values[i], kCounterValueDigits} << '(' << values[i] << ')';
    out << EndLine;
}

// The enumerations of one API family.
struct FamilyNames
{
    using Namer = std::string (*)(uint32_t);
    // All five members have the same type, so the compiler cannot notice two that are swapped in
    // the tables below. The initializers must keep this order.
    Namer stage;
    Namer event;
    Namer drawtype;
    Namer marker;
    Namer renderMode;
};

constexpr FamilyNames kWyxNames = {WyxGpuScopeStageName, WyxGpuScopeEventName, WyxGpuScopeDrawtypeName,
                                   WyxGpuScopeMarkerName, WyxRenderModeName};
constexpr FamilyNames kZyvglNames = {ZyvglGpuScopeStageName, ZyvglGpuScopeEventName, ZyvglGpuScopeDrawtypeName,
                                     ZyvglGpuScopeMarkerName, ZyvglRenderModeName};

void WriteStage(std::ostream& out, const GpuScopeStagePacket& packet, const FamilyNames& names)
{
    // The line stays open here; WriteValues adds the values and ends it.
    out << "Packet=Stage,Stage=" << names.stage(packet.stage) << ",Event=" << names.event(packet.event);
    WriteValues(out, packet.values);
}

void WriteDrawcall(std::ostream& out, const GpuScopeDrawcallPacket& packet, const FamilyNames& names)
{
    // The draw id is written in decimal, so kNoDrawId shows up as 4294967295.
    out << "Packet=Drawcall,Stage=" << names.stage(packet.stage) << ",Drawtype=" << names.drawtype(packet.drawtype)
        << ",DrawId=" << packet.drawId;
    WriteValues(out, packet.values);
}

// A template, because renderMode and the two masks are members of each family's own record and not
// of the shared base. The subdivision has a different name in each family, so the caller passes
// both its label and its value.
template <typename Surface>
void WriteSurface(std::ostream& out, const Surface& surface, const FamilyNames& names, const char* subdivisionName,
                  uint32_t subdivision)
{
    out << "Packet=Surface,Size=" << surface.width << 'x' << surface.height;
    out << ",RT=" << surface.renderTargets << ",MSAA=" << surface.msaa;
    out << ",Stencil=" << surface.stencil << ",Depth=" << surface.depth << ",Color=" << surface.color;
    out << ",NumBins=" << surface.binCount << ",Bin Size=" << surface.binWidth << 'x' << surface.binHeight;
    // The halves are printed without leading zeros, so they cannot simply be joined as text: 1 and
    // 0x20 print as 1 and 20, but stand for 0x100000020.
    out << ",SurfacePtrHi=" << Hex{surface.surfacePtrHi} << ",SurfacePtrLo=" << Hex{surface.surfacePtrLo};
    out << ",RenderMode=" << names.renderMode(surface.renderMode) << ',' << subdivisionName << '=' << subdivision;
    out << ",TiledMask=" << surface.tiledMask << ",CompressedMask=" << surface.compressedMask << EndLine;
}

void WriteProgram(std::ostream& out, const GpuScopeProgramPacket& program)
{
    out << "Packet=Program,programPtr=" << Hex{program.programPtr} << ",vertex=" << Hex{program.vertex}
        << ",fragment=" << Hex{program.fragment} << ",geometry=" << Hex{program.geometry}
        << ",tessControl=" << Hex{program.tessControl} << ",tessEval=" << Hex{program.tessEval}
        << ",compute=" << Hex{program.compute} << EndLine;
}

void WriteData(std::ostream& out, const GpuScopeDataPacket& packet, const FamilyNames& names)
{
    out << "Packet=Data,Marker=" << names.marker(packet.marker);
    // Unlike counter values, payload words are not padded: 26 prints as 1a(26).
    for (size_t i = 0; i < packet.payload.size(); ++i)
        out << ",payload[" << i << "]=" << Hex{packet.payload[i]} << '(' << packet.payload[i] << ')';
    out << EndLine;
}

void WriteRegData(std::ostream& out)
{
    out << "Packet=RegData (unsupported)" << EndLine;
}

}  // namespace

GpuScopeTextDumper::GpuScopeTextDumper(const std::string& path, bool append)
{
    // The process's own locale might put separators into numbers.
    m_file.imbue(std::locale::classic());
    // Appending keeps the earlier contents, and truncating drops them. A failed open does not
    // throw by default; it puts the stream in a failed state, in which later writes do nothing.
    m_file.open(path, append ? std::ios::app : std::ios::trunc);
}

void GpuScopeTextDumper::ProcessWyxHeader(GPUScopeParser*, const WyxGpuScopeHeaderPacket& packet)
{
    m_file << "Packer=Header,Version=" << packet.version << ",ScopeMode=" << packet.scopeMode;
    WriteCounters(m_file, packet.counters);
}

void GpuScopeTextDumper::ProcessWyxStage(GPUScopeParser*, const WyxGpuScopeStagePacket& packet)
{
    WriteStage(m_file, packet, kWyxNames);
}

void GpuScopeTextDumper::ProcessWyxDrawcall(GPUScopeParser*, const WyxGpuScopeDrawcallPacket& packet)
{
    WriteDrawcall(m_file, packet, kWyxNames);
}

void GpuScopeTextDumper::ProcessWyxSurface(GPUScopeParser*, const WyxGpuScopeSurfacePacket& packet)
{
    // The raw flags word is not written, only the fields taken from it.
    WriteSurface(m_file, packet, kWyxNames, "BucketId", packet.bucketId);
}

void GpuScopeTextDumper::ProcessWyxProgram(GPUScopeParser*, const WyxGpuScopeProgramPacket& packet)
{
    WriteProgram(m_file, packet);
}

void GpuScopeTextDumper::ProcessWyxMarker(GPUScopeParser*, const WyxGpuScopeMarkerPacket& packet)
{
    m_file << "Packet=Marker,Marker=" << kWyxNames.marker(packet.marker) << EndLine;
}

void GpuScopeTextDumper::ProcessWyxData(GPUScopeParser*, const WyxGpuScopeDataPacket& packet)
{
    WriteData(m_file, packet, kWyxNames);
}

void GpuScopeTextDumper::ProcessWyxRegData(GPUScopeParser*, const WyxGpuScopeRegDataPacket&)
{
    WriteRegData(m_file);
}

void GpuScopeTextDumper::ProcessZyvglHeader(GPUScopeParser*, const ZyvglGpuScopeHeaderPacket& packet)
{
    // WriteCounters completes this line, so it has no EndLine of its own.
    m_file << "Packet=Header,Version=" << packet.version;
    WriteCounters(m_file, packet.counters);
}

void GpuScopeTextDumper::ProcessZyvglStage(GPUScopeParser*, const ZyvglGpuScopeStagePacket& packet)
{
    WriteStage(m_file, packet, kZyvglNames);
}

void GpuScopeTextDumper::ProcessZyvglDrawcall(GPUScopeParser*, const ZyvglGpuScopeDrawcallPacket& packet)
{
    WriteDrawcall(m_file, packet, kZyvglNames);
}

void GpuScopeTextDumper::ProcessZyvglSurface(GPUScopeParser*, const ZyvglGpuScopeSurfacePacket& packet)
{
    // The packet's additional words are left out of the dump.
    WriteSurface(m_file, packet, kZyvglNames, "SubpassIdx", packet.subpassIndex);
}

void GpuScopeTextDumper::ProcessZyvglProgram(GPUScopeParser*, const ZyvglGpuScopeProgramPacket& packet)
{
    WriteProgram(m_file, packet);
}

void GpuScopeTextDumper::ProcessZyvglData(GPUScopeParser*, const ZyvglGpuScopeDataPacket& packet)
{
    WriteData(m_file, packet, kZyvglNames);
}

void GpuScopeTextDumper::ProcessZyvglRegData(GPUScopeParser*, const ZyvglGpuScopeRegDataPacket&)
{
    WriteRegData(m_file);
}

void GpuScopeTextDumper::ProcessError(GPUScopeParser*, const GpuScopeError& error)
{
    // The code is written as a number, so a packet that is cut off gives ERROR=3=Packet is cut
    // off.
    m_file << "ERROR=" << error.code << '=' << error.message << EndLine;
}
