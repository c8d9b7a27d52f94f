// Finding out what a framebuffer of the current context draws into.
#pragma once

#include <ZyvProfiler/DriverInterface.h>

#include <vector>

namespace ZyvDriver::Workstation
{

// Two of the three kinds that the shim tells apart, the only ones that arise here. It maps any value that it does
// not know to "unknown".
enum RenderTargetKind : uint32_t
{
    kRenderTargetSurface = 4,
    kRenderTargetFramebufferObject = 7,
};

// Part kRenderTargetHeader of kDrvRenderTargetInfo.
struct RenderTargetHeader
{
    uint32_t size = sizeof(RenderTargetHeader);
    uint32_t framebuffer = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t samples = 0;
    uint32_t firstImage = 0;  // the name in the first attachment, which tells two uses of one framebuffer apart
    uint32_t colorAttachments = 0;
    uint32_t reserved = 0;
    uint32_t attachmentCount = 0;
    uint32_t colorBits = 0;  // of the first colour attachment
    uint32_t depthBits = 0;
    uint32_t stencilBits = 0;
    RenderTargetKind kind = kRenderTargetSurface;
};
static_assert(sizeof(RenderTargetHeader) == kRenderTargetHeaderWords * sizeof(uint32_t));
static_assert(offsetof(RenderTargetHeader, attachmentCount) == kRenderTargetAttachmentCountWord * sizeof(uint32_t));
static_assert(offsetof(RenderTargetHeader, kind) == kRenderTargetKindWord * sizeof(uint32_t));

// One element of part kRenderTargetAttachments.
struct RenderTargetAttachment
{
    uint32_t size = sizeof(RenderTargetAttachment);
    GLenum point = GL_NONE;
    GLenum objectType = GL_NONE;
    uint32_t name = 0;  // for a surface, the low half of its handle
    uint32_t level = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t layer = 0;  // or cube face
    uint32_t bits = 0;
};
static_assert(sizeof(RenderTargetAttachment) == kRenderTargetAttachmentWords * sizeof(uint32_t));

struct RenderTarget
{
    uint64_t id = 0;  // the surface's handle, or the framebuffer's name
    RenderTargetHeader header;
    std::vector<RenderTargetAttachment> attachments;
};

GLuint BoundDrawFramebuffer();

// Needs a current context, whose state and errors it leaves as they were.
RenderTarget DescribeDrawFramebuffer();

// kDrvRenderTargetInfo. Returns the number of bytes written, or -1.
int32_t GetRenderTargetInfo(GLuint framebuffer, uint32_t part, uint32_t size, void* out);

}  // namespace ZyvDriver::Workstation
