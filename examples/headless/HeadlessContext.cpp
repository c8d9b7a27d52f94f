/*
 * Sets up EGL for rendering without a window and turns its failures into exceptions. A
 * HeadlessDisplay picks the display and one config; a HeadlessContext builds its pbuffer and
 * context from them. The context uses the display's handle until its destructor ends, so it has to
 * be destroyed first.
 */
#include "examples/headless/HeadlessContext.h"

#include <EGL/eglext.h>

#include <cstring>
#include <sstream>
#include <stdexcept>

namespace ZyvExample
{

namespace
{

// Call it directly after the EGL call, since eglGetError reports only the latest one on this
// thread.
void Require(bool succeeded, const char* call)
{
    if (succeeded)
        return;
    std::ostringstream message;
    message << call << " failed with EGL error 0x" << std::hex << eglGetError();
    throw std::runtime_error(message.str());
}

EGLDisplay OpenDisplay()
{
    // EGL without client extensions returns null here, hence the check before strstr.
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (extensions != nullptr && std::strstr(extensions, "EGL_MESA_platform_surfaceless") != nullptr)
        return eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, nullptr, nullptr);
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

}  // namespace

HeadlessDisplay::HeadlessDisplay(EGLint stencilBits) : m_display(OpenDisplay())
{
    // EGL puts the configs with the fewest stencil bits first.
    // clang-format off
    const EGLint attributes[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
        EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, stencilBits,
        EGL_NONE,
    };
    // clang-format on
    Require(eglInitialize(m_display, nullptr, nullptr), "eglInitialize");
    EGLint count = 0;
    // eglChooseConfig also succeeds when nothing matches and then gives a count of 0.
    Require(eglChooseConfig(m_display, attributes, &m_config, 1, &count) && count == 1, "eglChooseConfig");
}

HeadlessDisplay::~HeadlessDisplay()
{
    eglTerminate(m_display);
    eglReleaseThread();
}

HeadlessContext::HeadlessContext(const HeadlessDisplay& display, Size size, EGLContext share,
                                 std::vector<EGLint> attributes)
    : m_display(display.Handle())
{
    const EGLint surfaceAttributes[] = {EGL_WIDTH, size.width, EGL_HEIGHT, size.height, EGL_NONE};
    m_surface = eglCreatePbufferSurface(m_display, display.Config(), surfaceAttributes);
    Require(m_surface != EGL_NO_SURFACE, "eglCreatePbufferSurface");

    // Further pairs end up between the version and the terminator: {a, b} becomes {version, 3, a,
    // b, EGL_NONE}.
    attributes.insert(attributes.begin(), {EGL_CONTEXT_MAJOR_VERSION, 3});
    attributes.push_back(EGL_NONE);
    m_context = eglCreateContext(m_display, display.Config(), share, attributes.data());
    Require(m_context != EGL_NO_CONTEXT, "eglCreateContext");
    MakeCurrent();
}

HeadlessContext::~HeadlessContext()
{
    // Releases only its own context, so another that is current on this thread stays so. While
    // current, a destroyed context would merely be marked for deletion.
    if (eglGetCurrentContext() == m_context)
        Release();
    eglDestroyContext(m_display, m_context);
    eglDestroySurface(m_display, m_surface);
}

void HeadlessContext::MakeCurrent() const
{
    Require(eglMakeCurrent(m_display, m_surface, m_surface, m_context), "eglMakeCurrent");
}

// Ignores the result, so that the destructor can call it without throwing.
void HeadlessContext::Release() const
{
    eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

void HeadlessContext::Swap() const
{
    Require(eglSwapBuffers(m_display, m_surface), "eglSwapBuffers");
}

}  // namespace ZyvExample
