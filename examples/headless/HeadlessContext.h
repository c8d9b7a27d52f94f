// GLES 3 without a window system. Constructors throw std::runtime_error when EGL refuses.
#pragma once

#include <EGL/egl.h>

#include <vector>

namespace ZyvExample
{

struct Size
{
    int width = 0;
    int height = 0;
};

// EGL has one such display in a process, so have one of these at a time.
class HeadlessDisplay
{
public:
    // With `stencilBits` 0 its surfaces have no stencil buffer.
    explicit HeadlessDisplay(EGLint stencilBits = 8);
    ~HeadlessDisplay();
    HeadlessDisplay(const HeadlessDisplay&) = delete;
    HeadlessDisplay& operator=(const HeadlessDisplay&) = delete;

    EGLDisplay Handle() const { return m_display; }

    // RGBA8 with 24 bits of depth and the stencil bits asked for.
    EGLConfig Config() const { return m_config; }

private:
    EGLDisplay m_display;
    EGLConfig m_config = nullptr;
};

// A context with a pbuffer of its own. It starts out current on the calling thread.
class HeadlessContext
{
public:
    // `attributes` are further pairs for eglCreateContext.
    HeadlessContext(const HeadlessDisplay& display, Size size, EGLContext share = EGL_NO_CONTEXT,
                    std::vector<EGLint> attributes = {});
    ~HeadlessContext();
    HeadlessContext(const HeadlessContext&) = delete;
    HeadlessContext& operator=(const HeadlessContext&) = delete;

    EGLContext Handle() const { return m_context; }
    EGLSurface Surface() const { return m_surface; }

    void MakeCurrent() const;
    void Release() const;
    void Swap() const;

private:
    EGLDisplay m_display;
    EGLSurface m_surface = EGL_NO_SURFACE;
    EGLContext m_context = EGL_NO_CONTEXT;
};

}  // namespace ZyvExample
