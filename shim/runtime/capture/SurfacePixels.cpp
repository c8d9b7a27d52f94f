/*
 * Reads a surface's colours back as 8-bit RGBA by blitting them into a texture of that format and
 * reading the texture. A multiview surface is first given a framebuffer that shows a single view,
 * and a multisampled one is resolved on the way. Each GL step reports failure through the error
 * flag, and a failed copy falls back to reading the source directly. BorrowedState brackets all of
 * it, so the helpers are free to change bindings without restoring them.
 */
#include "shim/runtime/capture/SurfacePixels.h"

#include "shim/runtime/driver/GLStateGuards.h"

#include <optional>

namespace ZyvShim
{

namespace
{

// Owns one GL name from construction to destruction. It cannot be copied, since two owners would
// delete the same name.
template <Entry Generate, Entry Delete>
class GLObject
{
public:
    GLObject() { CallDriver<Generate>(1, &m_name); }
    ~GLObject() { CallDriver<Delete>(1, &m_name); }
    GLObject(const GLObject&) = delete;
    GLObject& operator=(const GLObject&) = delete;

    GLuint Name() const { return m_name; }

private:
    // Stays 0 if the driver lacks the generating function. GL ignores the deletion of name 0.
    GLuint m_name = 0;
};

using Framebuffer = GLObject<Entry::glGenFramebuffers, Entry::glDeleteFramebuffers>;
using Texture = GLObject<Entry::glGenTextures, Entry::glDeleteTextures>;

// The application's state that the reading changes, or that would get in its way.
struct BorrowedState
{
    // Draw and read bindings are saved apart because the application may have two different
    // framebuffers bound, and binding GL_FRAMEBUFFER replaces both.
    SavedValue<Entry::glBindFramebuffer> drawFramebuffer{GL_DRAW_FRAMEBUFFER, GL_DRAW_FRAMEBUFFER_BINDING};
    SavedValue<Entry::glBindFramebuffer> readFramebuffer{GL_READ_FRAMEBUFFER, GL_READ_FRAMEBUFFER_BINDING};
    SavedValue<Entry::glBindTexture> texture{GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D};
    // With a pack buffer bound, glReadPixels would take the pixel pointer for an offset into that
    // buffer.
    SavedValue<Entry::glBindBuffer> packBuffer{GL_PIXEL_PACK_BUFFER, GL_PIXEL_PACK_BUFFER_BINDING, 0};
    SavedValue<Entry::glBindBuffer> unpackBuffer{GL_PIXEL_UNPACK_BUFFER, GL_PIXEL_UNPACK_BUFFER_BINDING, 0};
    // Together with the three values below, this packs the rows without gaps. At an alignment of
    // 8, a row of 3 pixels would take 16 bytes instead of 12.
    SavedValue<Entry::glPixelStorei> alignment{GL_PACK_ALIGNMENT, GL_PACK_ALIGNMENT, 1};
    SavedValue<Entry::glPixelStorei> rowLength{GL_PACK_ROW_LENGTH, GL_PACK_ROW_LENGTH, 0};
    SavedValue<Entry::glPixelStorei> skipPixels{GL_PACK_SKIP_PIXELS, GL_PACK_SKIP_PIXELS, 0};
    SavedValue<Entry::glPixelStorei> skipRows{GL_PACK_SKIP_ROWS, GL_PACK_SKIP_ROWS, 0};
    // The scissor test clips blits too and would leave part of the copy unwritten.
    DisabledCapability scissorTest{GL_SCISSOR_TEST};
    DisabledCapability stencilTest{GL_STENCIL_TEST};
};

// Runs `read` on the first colour buffer of `framebuffer`, whichever the application has chosen to read from.
template <typename Read>
bool ReadFrom(GLuint framebuffer, Read read)
{
    CallDriver<Entry::glBindFramebuffer>(GL_READ_FRAMEBUFFER, framebuffer);
    // The read buffer belongs to the framebuffer, so it is asked for after the binding and put
    // back while that binding still stands. `read` must therefore not bind another read
    // framebuffer.
    const GLenum chosen = GetInteger(GL_READ_BUFFER);
    CallDriver<Entry::glReadBuffer>(framebuffer == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0);
    const bool succeeded = RunsWithoutGLError(read);
    CallDriver<Entry::glReadBuffer>(chosen);
    return succeeded;
}

// A single-sampled image of the surface's size.
class SurfaceCopy
{
public:
    // Errors are not looked at here. If the storage or the attachment fails, the framebuffer is
    // incomplete and the blit raises the error that BlitFrom reports.
    SurfaceCopy(const DrawSurface& surface, GLenum internalFormat) : m_width(surface.width), m_height(surface.height)
    {
        CallDriver<Entry::glBindTexture>(GL_TEXTURE_2D, m_texture.Name());
        CallDriver<Entry::glTexStorage2D>(GL_TEXTURE_2D, 1, internalFormat, m_width, m_height);
        CallDriver<Entry::glBindFramebuffer>(GL_DRAW_FRAMEBUFFER, Name());
        CallDriver<Entry::glFramebufferTexture2D>(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                                  m_texture.Name(), 0);
    }

    bool BlitFrom(GLuint source, GLenum filter) const
    {
        // Bound again because another SurfaceCopy may have been constructed since, as `resolved`
        // is in CopyInto.
        CallDriver<Entry::glBindFramebuffer>(GL_DRAW_FRAMEBUFFER, Name());
        return ReadFrom(source, [&] {
            CallDriver<Entry::glBlitFramebuffer>(0, 0, m_width, m_height, 0, 0, m_width, m_height, GL_COLOR_BUFFER_BIT,
                                                 filter);
        });
    }

    GLuint Name() const { return m_framebuffer.Name(); }

private:
    const GLint m_width;
    const GLint m_height;
    const Texture m_texture;
    const Framebuffer m_framebuffer;
};

bool HasLayers(GLenum target)
{
    return target == GL_TEXTURE_3D || target == GL_TEXTURE_2D_ARRAY || target == GL_TEXTURE_2D_MULTISAMPLE_ARRAY;
}

// Binds to both the draw and the read target. For a layered texture, a base view of 2 attaches
// layer 2, while a base view of 0 leaves the choice to `layer`.
void AttachFirstView(const Framebuffer& framebuffer, const AttachedTexture& texture)
{
    CallDriver<Entry::glBindFramebuffer>(GL_FRAMEBUFFER, framebuffer.Name());
    if (HasLayers(texture.target))
        CallDriver<Entry::glFramebufferTextureLayer>(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, texture.name, texture.level,
                                                     texture.baseView > 0 ? texture.baseView : texture.layer);
    else
        CallDriver<Entry::glFramebufferTexture2D>(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, texture.target, texture.name,
                                                  texture.level);
}

bool CopyInto(const SurfaceCopy& copy, GLuint source, const DrawSurface& surface)
{
    if (!surface.multisampled)
        return copy.BlitFrom(source, GL_LINEAR);

    // A blit cannot resolve samples and change the format at once.
    const SurfaceCopy resolved(surface, surface.internalFormat);
    // The second blit is skipped when the resolve fails.
    return resolved.BlitFrom(source, GL_NEAREST) && copy.BlitFrom(resolved.Name(), GL_LINEAR);
}

}  // namespace

bool ReadSurfacePixels(const DrawSurface& surface, Pixel* pixels)
{
    // Has to be the first local, so that it is destroyed last. Deleting a bound framebuffer or
    // texture resets its binding to 0, which would undo a restore made earlier.
    const BorrowedState borrowed;

    // A multiview framebuffer cannot be read from.
    std::optional<Framebuffer> singleView;
    if (surface.texture.viewCount > 0)
        AttachFirstView(singleView.emplace(), surface.texture);
    const GLuint source = singleView ? singleView->Name() : surface.framebuffer;

    // What cannot be copied may yet be readable as it is.
    const SurfaceCopy copy(surface, GL_RGBA8);
    return ReadFrom(CopyInto(copy, source, surface) ? copy.Name() : source, [&] {
        // Writes four bytes for each pixel, so a surface of 64 x 32 needs room for 8192 bytes.
        CallDriver<Entry::glReadPixels>(0, 0, surface.width, surface.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    });
}

}  // namespace ZyvShim
