/*
 * Turns a surface record into pairs of name and text: a fixed list that is always present,
 * followed by up to three attachment entries that appear only when their flags are set.
 */
#include "host/renderstages/SurfaceAttributes.h"

#include <ZyvProfiler/ZyvProfilerAPI.h>

#include <cinttypes>
#include <cstdio>

namespace RenderStages
{

namespace
{

using ExtraData = GpuRenderingStagesTracePacket::ExtraData;

// The value is printed as a signed number, so 0xFFFFFFFF becomes "-1".
std::string Decimal(uint32_t value)
{
    return std::to_string(static_cast<int32_t>(value));
}

std::string Hexadecimal(uint64_t value)
{
    // Two digits for each of the 8 bytes and the terminator make 17 characters. Shorter values are
    // padded with zeros: 0x1A gives "000000000000001A".
    char text[2 * sizeof(value) + 1];
    std::snprintf(text, sizeof(text), "%016" PRIX64, value);
    return text;
}

// The blank between the two words stays when one is missing.
void AddAttachment(ExtraData& attributes, const char* name, uint32_t flags)
{
    if (flags == 0)
        return;
    // This has to be a std::string: adding the blank to a plain character pointer would move the
    // pointer instead of joining text. Both flags give "Tiling TLMZ", the second alone " TLMZ".
    const std::string tiling = (flags & kZyvpAttachmentTiled) != 0 ? "Tiling" : "";
    const char* compression = (flags & kZyvpAttachmentCompressed) != 0 ? "TLMZ" : "";
    attributes.emplace_back(name, tiling + ' ' + compression);
}

}  // namespace

ExtraData SurfaceAttributes(const zyvpRenderingStagesSurface& surface)
{
    ExtraData attributes = {
        {"colorBPP", Decimal(surface.colorBPP)},
        {"depthBPP", Decimal(surface.depthBPP)},
        {"stencilBPP", Decimal(surface.stencilBPP)},
        {"MSAA", Decimal(surface.msaaSamples)},
        {"MRTs", Decimal(surface.renderTargets)},
        {"renderMode", ZyvProfiler::ZyvProfilerAPI::GetSurfaceRenderModeName(surface.renderMode)},
        {"surfaceID", Hexadecimal(surface.surfaceID)},
        {"width", Decimal(surface.width)},
        {"height", Decimal(surface.height)},
        {"numberOfBins", Decimal(surface.binCount)},
        {"binWidth", Decimal(surface.binWidth)},
        {"binHeight", Decimal(surface.binHeight)},
    };
    AddAttachment(attributes, "colorAttachmentAttributes", surface.colorAttachmentAttributes);
    AddAttachment(attributes, "depthAttachmentAttributes", surface.depthAttachmentAttributes);
    AddAttachment(attributes, "stencilAttachmentAttributes", surface.stencilAttachmentAttributes);
    return attributes;
}

}  // namespace RenderStages
