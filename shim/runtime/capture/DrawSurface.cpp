/*
 * Finds the size, format and sampling of the current draw target by asking the driver. Framebuffer
 * 0 leads to the EGL surface, any other to colour attachment 0, which is a renderbuffer or a
 * texture and has to be bound before its parameters can be read. SavedValue guards put the earlier
 * bindings back. Each route fills an Image, from which DescribeDrawSurface makes the result. A
 * target that cannot be identified gives an empty image, for which HasArea is false.
 */
#include "shim/runtime/capture/DrawSurface.h"

#include "shim/runtime/capture/SizedFormat.h"
#include "shim/runtime/driver/GLStateGuards.h"

#include <optional>

namespace ZyvShim
{

namespace
{

// Common form of the answers from all sources. A field that a source cannot supply stays 0: an EGL
// surface sets no format or samples, a renderbuffer no component type.
struct Image
{
    GLint width = 0;
    GLint height = 0;
    ChannelBits bits = {};
    GLint componentType = 0;
    GLint internalFormat = 0;
    GLint samples = 0;
};

// Pairs a bind target with the query that tells which texture is bound to it.
struct TextureKind
{
    GLenum target;
    GLenum binding;
    bool multisampled = false;
};

// Kept out of the list below because a cube map is recognised by its attached face and needs no
// trial binding.
constexpr TextureKind kCubeMap = {GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BINDING_CUBE_MAP};
constexpr TextureKind kOtherKinds[] = {
    {GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D},
    {GL_TEXTURE_2D_MULTISAMPLE, GL_TEXTURE_BINDING_2D_MULTISAMPLE, true},
    {GL_TEXTURE_3D, GL_TEXTURE_BINDING_3D},
    {GL_TEXTURE_2D_ARRAY, GL_TEXTURE_BINDING_2D_ARRAY},
    {GL_TEXTURE_2D_MULTISAMPLE_ARRAY, GL_TEXTURE_BINDING_2D_MULTISAMPLE_ARRAY, true},
};

GLint QueryAttachment(GLenum name)
{
    return Query<Entry::glGetFramebufferAttachmentParameteriv>(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, name);
}

Image DescribeEglSurface()
{
    EGLDisplay display = CallDriver<Entry::eglGetCurrentDisplay>();
    EGLSurface surface = CallDriver<Entry::eglGetCurrentSurface>(EGL_DRAW);
    // A context can be current without a surface.
    if (surface == EGL_NO_SURFACE)
        return {};
    return {.width = Query<Entry::eglQuerySurface>(display, surface, EGL_WIDTH),
            .height = Query<Entry::eglQuerySurface>(display, surface, EGL_HEIGHT),
            .bits = {GetInteger(GL_RED_BITS), GetInteger(GL_GREEN_BITS), GetInteger(GL_BLUE_BITS),
                     GetInteger(GL_ALPHA_BITS)}};
}

Image DescribeRenderbuffer(GLint name)
{
    // Renderbuffer parameters can be read only from the one that is bound.
    const SavedValue<Entry::glBindRenderbuffer> bound(GL_RENDERBUFFER, GL_RENDERBUFFER_BINDING, name);
    const auto query = [](GLenum what) { return Query<Entry::glGetRenderbufferParameteriv>(GL_RENDERBUFFER, what); };
    return {.width = query(GL_RENDERBUFFER_WIDTH),
            .height = query(GL_RENDERBUFFER_HEIGHT),
            .bits = {query(GL_RENDERBUFFER_RED_SIZE), query(GL_RENDERBUFFER_GREEN_SIZE),
                     query(GL_RENDERBUFFER_BLUE_SIZE), query(GL_RENDERBUFFER_ALPHA_SIZE)},
            .internalFormat = query(GL_RENDERBUFFER_INTERNAL_FORMAT),
            .samples = query(GL_RENDERBUFFER_SAMPLES)};
}

// The texture must be bound and texture.target set, to the face for a cube map. Sizes are those of
// the attached level: level 2 of a texture 1024 wide gives 256. The sample count is asked for
// multisampled kinds alone.
Image DescribeBoundTexture(const AttachedTexture& texture, bool multisampled)
{
    const auto query = [&](GLenum what) {
        return Query<Entry::glGetTexLevelParameteriv>(texture.target, texture.level, what);
    };
    return {.width = query(GL_TEXTURE_WIDTH),
            .height = query(GL_TEXTURE_HEIGHT),
            .bits = {query(GL_TEXTURE_RED_SIZE), query(GL_TEXTURE_GREEN_SIZE), query(GL_TEXTURE_BLUE_SIZE),
                     query(GL_TEXTURE_ALPHA_SIZE)},
            .componentType = query(GL_TEXTURE_RED_TYPE),
            .internalFormat = query(GL_TEXTURE_INTERNAL_FORMAT),
            .samples = multisampled ? query(GL_TEXTURE_SAMPLES) : 0};
}

// GLES cannot be asked for the kind of a texture, but it binds one only as the kind that it is.
Image DescribeTextureOfUnknownKind(AttachedTexture& texture)
{
    // All are saved first: a context without error checks may bind the texture where it belongs, at any attempt.
    std::optional<SavedValue<Entry::glBindTexture>> saved[std::size(kOtherKinds)];
    // The guards live in optionals because each needs its own target and binding; they restore the
    // bindings when the function returns.
    for (size_t i = 0; i < std::size(kOtherKinds); ++i)
        saved[i].emplace(kOtherKinds[i].target, kOtherKinds[i].binding);

    for (const TextureKind& kind : kOtherKinds)
    {
        CallDriver<Entry::glBindTexture>(kind.target, texture.name);
        // A bind to the wrong target fails and leaves the old binding. For a 2D array texture
        // named 9, the first three attempts read back something else and the fourth reads back 9.
        if (static_cast<GLuint>(GetInteger(kind.binding)) != texture.name)
            continue;
        // Set before the call below, which queries through this target.
        texture.target = kind.target;
        return DescribeBoundTexture(texture, kind.multisampled);
    }
    return {};
}

Image DescribeTexture(GLint name, AttachedTexture& texture)
{
    texture = {.name = static_cast<GLuint>(name),
               .target = static_cast<GLenum>(QueryAttachment(GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_CUBE_MAP_FACE)),
               .level = QueryAttachment(GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL),
               .layer = QueryAttachment(GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LAYER),
               .viewCount = QueryAttachment(GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_NUM_VIEWS_OVR),
               .baseView = QueryAttachment(GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_BASE_VIEW_INDEX_OVR)};
    // The face is 0 for a texture that is not a cube map, so the target is still to be found.
    if (texture.target == 0)
        return DescribeTextureOfUnknownKind(texture);

    // The bind takes the cube map target, while the level queries that follow take the face kept
    // in texture.target.
    const SavedValue<Entry::glBindTexture> bound(kCubeMap.target, kCubeMap.binding, name);
    return DescribeBoundTexture(texture, kCubeMap.multisampled);
}

Image DescribeColorAttachment(AttachedTexture& texture)
{
    const GLint type = QueryAttachment(GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE);
    const GLint name = QueryAttachment(GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME);

    // An image can stay attached after its name was deleted. Binding that name would create a new object.
    if (type == GL_TEXTURE && CallDriver<Entry::glIsTexture>(name) != GL_FALSE)
        return DescribeTexture(name, texture);
    if (type == GL_RENDERBUFFER && CallDriver<Entry::glIsRenderbuffer>(name) != GL_FALSE)
        return DescribeRenderbuffer(name);
    // Nothing attached, or an attachment whose name is gone, ends here with no size.
    return {};
}

// The second query covers a framebuffer without attachments, which takes its sample count from its
// default parameters. It is skipped for framebuffer 0, where asking for that parameter is a GL
// error.
bool IsFramebufferMultisampled(GLuint framebuffer)
{
    return GetInteger(GL_SAMPLE_BUFFERS) > 0 ||
           (framebuffer != 0 &&
            Query<Entry::glGetFramebufferParameteriv>(GL_DRAW_FRAMEBUFFER, GL_FRAMEBUFFER_DEFAULT_SAMPLES) > 0);
}

}  // namespace

DrawSurface DescribeDrawSurface()
{
    DrawSurface surface;
    // This binding is the draw framebuffer's, which matches the GL_DRAW_FRAMEBUFFER that
    // QueryAttachment asks about.
    surface.framebuffer = GetInteger(GL_FRAMEBUFFER_BINDING);
    // surface.texture is filled in by reference, and just on the texture route.
    const Image image = surface.framebuffer == 0 ? DescribeEglSurface() : DescribeColorAttachment(surface.texture);
    surface.width = image.width;
    surface.height = image.height;
    surface.multisampled = image.samples > 0 || IsFramebufferMultisampled(surface.framebuffer);
    surface.internalFormat = image.internalFormat;
    // An unsized format such as GL_RGBA does not say how texels are stored; channel sizes such as
    // 8, 8, 8, 8 and the component type do.
    if (IsUnsizedFormat(surface.internalFormat))
        surface.internalFormat = SizedFormatFromBits(image.bits, image.componentType);
    return surface;
}

}  // namespace ZyvShim
