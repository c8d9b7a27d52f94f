// What the current context draws into: its EGL surface, or the first colour attachment of a framebuffer object.
#pragma once

#include <ZyvProfiler/DriverInterface.h>

namespace ZyvShim
{

struct AttachedTexture
{
    GLuint name = 0;
    GLenum target = 0;  // of a cube map, the face
    GLint level = 0;
    GLint layer = 0;
    GLint viewCount = 0;  // 0 unless it is attached for multiview rendering
    GLint baseView = 0;
};

struct DrawSurface
{
    GLuint framebuffer = 0;
    GLint width = 0;
    GLint height = 0;
    GLenum internalFormat = 0;  // a sized one, wherever there is one
    bool multisampled = false;
    AttachedTexture texture;  // all 0 for anything else

    bool HasArea() const { return width > 0 && height > 0; }
};

// It finds some things out by trying, so the caller has to hold an UnnoticedGLCalls.
DrawSurface DescribeDrawSurface();

}  // namespace ZyvShim
