/*
 * Describes the framebuffer that draws go to: its size, samples, bit depths and attached images.
 * DescribeDrawFramebuffer asks which framebuffer is bound and takes the path for the EGL surface
 * or for a framebuffer object; both gather their images through AddAttachments.
 * GetRenderTargetInfo binds the wanted framebuffer for the length of the query and copies out the
 * header or the attachment list. The queries work on the thread's live GL state, so each binding
 * changed on the way is put back by a TemporaryBinding.
 */
#include "platform/driver/RenderTarget.h"

#include "platform/driver/Context.h"
#include "platform/driver/EglError.h"
#include "platform/driver/System.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace ZyvDriver::Workstation
{

namespace
{

constexpr int32_t kFailed = -1;

struct BindingPoint
{
    GLenum target;
    GLenum query;
};

constexpr BindingPoint kDrawFramebuffer{GL_DRAW_FRAMEBUFFER, GL_DRAW_FRAMEBUFFER_BINDING};
constexpr BindingPoint kRenderbuffer{GL_RENDERBUFFER, GL_RENDERBUFFER_BINDING};
constexpr BindingPoint kCubeMap{GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BINDING_CUBE_MAP};
constexpr BindingPoint kOtherTextures[] = {
    {GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D},
    {GL_TEXTURE_2D_MULTISAMPLE, GL_TEXTURE_BINDING_2D_MULTISAMPLE},
    {GL_TEXTURE_2D_ARRAY, GL_TEXTURE_BINDING_2D_ARRAY},
    {GL_TEXTURE_3D, GL_TEXTURE_BINDING_3D},
    {GL_TEXTURE_2D_MULTISAMPLE_ARRAY, GL_TEXTURE_BINDING_2D_MULTISAMPLE_ARRAY},
    {GL_TEXTURE_CUBE_MAP_ARRAY, GL_TEXTURE_BINDING_CUBE_MAP_ARRAY},
};

// Binds a name for the life of the object and then restores the earlier one, on every return path.
// The same context must stay current throughout.
template <Entry Bind>
class TemporaryBinding
{
public:
    TemporaryBinding(BindingPoint point, GLuint name) : m_point(point), m_previous(Bound())
    {
        CallSystem<Bind>(point.target, name);
    }
    ~TemporaryBinding() { CallSystem<Bind>(m_point.target, m_previous); }
    TemporaryBinding(const TemporaryBinding&) = delete;
    TemporaryBinding& operator=(const TemporaryBinding&) = delete;

    // Asks the system instead of remembering the name, so it also shows whether the bind in the
    // constructor took effect.
    GLuint Bound() const { return QuerySystem<Entry::glGetIntegerv>(m_point.query); }

private:
    // Must stay declared before m_previous, whose initializer calls Bound() and so reads m_point.
    BindingPoint m_point;
    GLuint m_previous;
};

// Reads from the draw binding, so the framebuffer to describe must be bound there first.
uint32_t QueryAttachment(GLenum point, GLenum property)
{
    return QuerySystem<Entry::glGetFramebufferAttachmentParameteriv>(kDrawFramebuffer.target, point, property);
}

// False when the texture is of another kind than `binding`.
bool MeasureTextureAs(BindingPoint binding, GLenum image, RenderTargetAttachment& attachment)
{
    const TemporaryBinding<Entry::glBindTexture> texture(binding, attachment.name);
    // Binding a texture to a target of another kind raises an error and leaves the earlier binding
    // in place, so the name read back differs.
    if (texture.Bound() != attachment.name)
        return false;
    const auto level = static_cast<GLint>(attachment.level);
    attachment.width = QuerySystem<Entry::glGetTexLevelParameteriv>(image, level, GL_TEXTURE_WIDTH);
    attachment.height = QuerySystem<Entry::glGetTexLevelParameteriv>(image, level, GL_TEXTURE_HEIGHT);
    return true;
}

void MeasureTexture(RenderTargetAttachment& attachment)
{
    attachment.level = QueryAttachment(attachment.point, GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL);
    // The face is 0 for a texture that is not a cube map. For a cube map, the texture is bound by
    // the cube map target, but its size has to be asked of the single face.
    if (const GLenum face = QueryAttachment(attachment.point, GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_CUBE_MAP_FACE))
    {
        attachment.layer = face;
        MeasureTextureAs(kCubeMap, face, attachment);
        return;
    }

    // GLES cannot be asked for the kind of a texture; binding it as any other kind fails.
    attachment.layer = QueryAttachment(attachment.point, GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LAYER);
    // Stops at the first kind that binds. Each miss raises a GL error, so this has to run under
    // the PreservedGlError of DescribeDrawFramebuffer. If no kind fits, the size is left as it
    // was.
    for (const BindingPoint& binding : kOtherTextures)
    {
        if (MeasureTextureAs(binding, binding.target, attachment))
            return;
    }
}

void MeasureRenderbuffer(RenderTargetAttachment& attachment)
{
    const TemporaryBinding<Entry::glBindRenderbuffer> renderbuffer(kRenderbuffer, attachment.name);
    attachment.width = QuerySystem<Entry::glGetRenderbufferParameteriv>(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH);
    attachment.height = QuerySystem<Entry::glGetRenderbufferParameteriv>(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT);
}

void MeasureImage(const RenderTarget& target, RenderTargetAttachment& attachment)
{
    // The images of a surface have no GL names, so the low 32 bits of the surface handle stand in.
    // Their size comes from the header, which MeasureSurface must have filled in before.
    if (attachment.objectType == GL_FRAMEBUFFER_DEFAULT)
    {
        attachment.name = static_cast<uint32_t>(target.id);
        attachment.width = target.header.width;
        attachment.height = target.header.height;
        return;
    }
    attachment.name = QueryAttachment(attachment.point, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME);
    if (attachment.objectType == GL_TEXTURE)
        MeasureTexture(attachment);
    else
        MeasureRenderbuffer(attachment);
}

// Returns the bits of a pixel, or 0 when nothing is attached.
uint32_t AddAttachment(RenderTarget& target, GLenum point, std::initializer_list<GLenum> channels)
{
    RenderTargetAttachment attachment{.point = point,
                                      .objectType = QueryAttachment(point, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE)};
    // Empty points are left out of the list, so an attachment's place in it need not match its
    // color index; its point tells which one it is.
    if (attachment.objectType == GL_NONE)
        return 0;
    // Red, green, blue and alpha of 8 bits each add up to 32.
    for (const GLenum channel : channels)
        attachment.bits += QueryAttachment(point, channel);
    MeasureImage(target, attachment);
    target.attachments.push_back(attachment);
    return attachment.bits;
}

void AddAttachments(RenderTarget& target, GLenum firstColor, uint32_t colorPoints, GLenum depth, GLenum stencil)
{
    for (uint32_t index = 0; index < colorPoints; ++index)
    {
        AddAttachment(target, firstColor + index,
                      {GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE,
                       GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE});
    }
    RenderTargetHeader& header = target.header;
    // Counted before depth and stencil join the same list, so it covers the color images alone.
    header.colorAttachments = static_cast<uint32_t>(target.attachments.size());
    // The first color image that is attached, which need not be the one at firstColor.
    header.colorBits = target.attachments.empty() ? 0 : target.attachments.front().bits;
    header.depthBits = AddAttachment(target, depth, {GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE});
    header.stencilBits = AddAttachment(target, stencil, {GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE});
    header.attachmentCount = static_cast<uint32_t>(target.attachments.size());
    // With no color image, this is the depth image, or else the stencil image.
    header.firstImage = target.attachments.empty() ? 0 : target.attachments.front().name;
    // GL reports 0 samples for a target without multisampling, which is given here as 1.
    header.samples = std::max(QuerySystem<Entry::glGetIntegerv>(GL_SAMPLES), 1U);
}

// False for a context that is current without a surface.
bool MeasureSurface(RenderTarget& target)
{
    EGLDisplay display = CallSystem<Entry::eglGetCurrentDisplay>();
    EGLSurface surface = CallSystem<Entry::eglGetCurrentSurface>(EGL_DRAW);
    target.id = reinterpret_cast<uintptr_t>(surface);
    target.header.width = QuerySystem<Entry::eglQuerySurface>(display, surface, EGL_WIDTH);
    target.header.height = QuerySystem<Entry::eglQuerySurface>(display, surface, EGL_HEIGHT);
    // KeepingEglError takes false for a failed call and then discards the EGL error that the
    // queries left.
    return target.header.height != 0;
}

RenderTarget DescribeSurface()
{
    RenderTarget target;
    // Without a surface the attachments are skipped, and the target goes back with an empty list.
    if (KeepingEglError([&] { return MeasureSurface(target); }))
        AddAttachments(target, GL_BACK, 1, GL_DEPTH, GL_STENCIL);
    return target;
}

RenderTarget DescribeFramebufferObject(GLuint framebuffer)
{
    RenderTarget target;
    target.id = framebuffer;
    RenderTargetHeader& header = target.header;
    header.framebuffer = framebuffer;
    header.kind = kRenderTargetFramebufferObject;
    AddAttachments(target, GL_COLOR_ATTACHMENT0, QuerySystem<Entry::glGetIntegerv>(GL_MAX_COLOR_ATTACHMENTS),
                   GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT);

    // Only the area that all attachments share is drawn.
    for (const RenderTargetAttachment& attachment : target.attachments)
    {
        // A size of 0 means that none has been taken yet. Images of 1024x512 and 512x1024 give
        // 512x512.
        header.width = header.width == 0 ? attachment.width : std::min(header.width, attachment.width);
        header.height = header.height == 0 ? attachment.height : std::min(header.height, attachment.height);
    }
    return target;
}

}  // namespace

GLuint BoundDrawFramebuffer()
{
    return QuerySystem<Entry::glGetIntegerv>(kDrawFramebuffer.query);
}

RenderTarget DescribeDrawFramebuffer()
{
    // Comes before the first query, so that it covers them all. The thread must have a context,
    // which GetRenderTargetInfo checks before it calls this.
    const PreservedGlError preserved(*CurrentThread().context);
    const GLuint framebuffer = BoundDrawFramebuffer();
    return framebuffer == 0 ? DescribeSurface() : DescribeFramebufferObject(framebuffer);
}

int32_t GetRenderTargetInfo(GLuint framebuffer, uint32_t part, uint32_t size, void* out)
{
    // The name is checked before it is bound, because in GLES binding an unused name would create
    // a framebuffer. Framebuffer 0 is the surface and passes without the check.
    if (CurrentThread().context == nullptr || out == nullptr ||
        (framebuffer != 0 && CallSystem<Entry::glIsFramebuffer>(framebuffer) == GL_FALSE))
        return kFailed;

    const TemporaryBinding<Entry::glBindFramebuffer> bound(kDrawFramebuffer, framebuffer);
    const RenderTarget target = DescribeDrawFramebuffer();
    std::span<const std::byte> answer;
    if (part == kRenderTargetHeader)
        answer = std::as_bytes(std::span(&target.header, 1));
    else if (part == kRenderTargetAttachments)
        answer = std::as_bytes(std::span(target.attachments));
    // An unknown part and an empty attachment list both end here. A buffer that is too small gets
    // nothing at all, not a cut answer.
    if (answer.empty() || answer.size() > size)
        return kFailed;
    std::memcpy(out, answer.data(), answer.size());
    return static_cast<int32_t>(answer.size());
}

}  // namespace ZyvDriver::Workstation
