#include "host/collector/GPUUtils.h"

#include "host/collector/LogTags.h"
#include "host/scope/Logger.h"
#include "platform/android/Device.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>

using namespace CoreUtils;

namespace ZyvProfiler
{
namespace
{

constexpr char kFrequencyListPath[] = "/sys/class/tarn/tarn-3d0/gpu_available_frequencies";

struct GLLibraries
{
    void* egl = nullptr;
    void* gles = nullptr;
    bool complete = false;  // every entry point that GetGPUGlInfo calls was found

    PFNEGLGETERRORPROC getError = nullptr;
    PFNEGLQUERYSTRINGPROC queryString = nullptr;
    PFNEGLGETDISPLAYPROC getDisplay = nullptr;
    PFNEGLINITIALIZEPROC initialize = nullptr;
    PFNEGLGETCURRENTSURFACEPROC getCurrentSurface = nullptr;
    PFNEGLGETCURRENTCONTEXTPROC getCurrentContext = nullptr;
    PFNEGLCHOOSECONFIGPROC chooseConfig = nullptr;
    PFNEGLCREATECONTEXTPROC createContext = nullptr;
    PFNEGLCREATEPBUFFERSURFACEPROC createPbufferSurface = nullptr;
    PFNEGLMAKECURRENTPROC makeCurrent = nullptr;
    PFNEGLDESTROYCONTEXTPROC destroyContext = nullptr;
    PFNEGLDESTROYSURFACEPROC destroySurface = nullptr;
    PFNEGLGETCURRENTDISPLAYPROC getCurrentDisplay = nullptr;
    PFNEGLQUERYCONTEXTPROC queryContext = nullptr;
    PFNGLGETSTRINGPROC getString = nullptr;
};

// Guards `gl`, which every profiler object of the process shares. Only logging nests in it.
std::mutex glMutex;
GLLibraries gl;

void* OpenLibrary(const char* vendorName, const char* genericName, const char* api)
{
    // The display that GetGPUGlInfo initialises may be the program's too, so it is never terminated. Unloading the
    // library under it would orphan its memory and its threads.
    constexpr int kMode = RTLD_LAZY | RTLD_NODELETE;
    if (void* const library = dlopen(vendorName, kMode))
        return library;
    LogDebug(kGpuUtilsTag, "Could not open %s: %s, falling back to %s", vendorName, dlerror(), genericName);
    void* const library = dlopen(genericName, kMode);
    if (library == nullptr)
        LogError(kGpuUtilsTag, "Could not open %s library : %s", api, dlerror());
    return library;
}

void CloseLibraries()
{
    for (void* const library : {gl.egl, gl.gles})
    {
        if (library != nullptr)
            dlclose(library);
    }
    gl = {};
}

template <typename Function>
bool Resolve(Function& function, void* library, const char* name, const char* label)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (function == nullptr)
        LogError(kGpuUtilsTag, "Error: could not load symbol %s: %s", label, dlerror());
    return function != nullptr;
}

void ResolveEntryPoints()
{
    gl.complete = Resolve(gl.getError, gl.egl, "eglGetError", "egl_get_error");
    gl.complete &= Resolve(gl.queryString, gl.egl, "eglQueryString", "egl_query_string");
    gl.complete &= Resolve(gl.getDisplay, gl.egl, "eglGetDisplay", "egl_get_display");
    gl.complete &= Resolve(gl.initialize, gl.egl, "eglInitialize", "egl_initialize");
    gl.complete &= Resolve(gl.getCurrentSurface, gl.egl, "eglGetCurrentSurface", "egl_get_current_surface");
    gl.complete &= Resolve(gl.getCurrentContext, gl.egl, "eglGetCurrentContext", "egl_get_current_context");
    gl.complete &= Resolve(gl.chooseConfig, gl.egl, "eglChooseConfig", "egl_choose_config");
    gl.complete &= Resolve(gl.createContext, gl.egl, "eglCreateContext", "egl_create_context");
    gl.complete &= Resolve(gl.createPbufferSurface, gl.egl, "eglCreatePbufferSurface", "egl_create_pb_buffer_surface");
    gl.complete &= Resolve(gl.makeCurrent, gl.egl, "eglMakeCurrent", "egl_make_current");
    gl.complete &= Resolve(gl.destroyContext, gl.egl, "eglDestroyContext", "egl_destroy_context");
    gl.complete &= Resolve(gl.destroySurface, gl.egl, "eglDestroySurface", "egl_destroy_surface");
    Resolve(gl.getCurrentDisplay, gl.egl, "eglGetCurrentDisplay", "egl_get_current_display");
    Resolve(gl.queryContext, gl.egl, "eglQueryContext", "egl_query_context");
    gl.complete &= Resolve(gl.getString, gl.gles, "glGetString", "gl_get_string");
}

// Always false.
bool FailWithEglError(const char* what)
{
    LogError(kGpuUtilsTag, "GetGPUGlInfo: %s EGLError(%d)", what, gl.getError());
    return false;
}

// A context on a 1x1 pbuffer. When it goes, the thread has the binding again that it had before.
class ThrowAwayContext
{
public:
    explicit ThrowAwayContext(EGLDisplay display)
        : m_display(display),
          m_savedDraw(gl.getCurrentSurface(EGL_DRAW)),
          m_savedRead(gl.getCurrentSurface(EGL_READ)),
          m_savedContext(gl.getCurrentContext()),
          m_savedDisplay(m_savedContext != EGL_NO_CONTEXT && gl.getCurrentDisplay ? gl.getCurrentDisplay() : display)
    {
    }

    ~ThrowAwayContext()
    {
        gl.makeCurrent(m_savedDisplay, m_savedDraw, m_savedRead, m_savedContext);
        if (m_context != EGL_NO_CONTEXT)
            gl.destroyContext(m_display, m_context);
        if (m_surface != EGL_NO_SURFACE)
            gl.destroySurface(m_display, m_surface);
    }

    ThrowAwayContext(const ThrowAwayContext&) = delete;
    ThrowAwayContext& operator=(const ThrowAwayContext&) = delete;

    bool Create()
    {
        constexpr EGLint kContextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
        constexpr EGLint kSurfaceAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        EGLConfig config = ChooseConfig();
        m_context = gl.createContext(m_display, config, EGL_NO_CONTEXT, kContextAttributes);
        if (m_context == EGL_NO_CONTEXT)
            return FailWithEglError("Failed to create EGLContext");
        m_surface = gl.createPbufferSurface(m_display, config, kSurfaceAttributes);
        return m_surface != EGL_NO_SURFACE || FailWithEglError("Failed to create EGLSurface");
    }

    bool MakeCurrent() const
    {
        return gl.makeCurrent(m_display, m_surface, m_surface, m_context) ||
               FailWithEglError("Failed to make context current:");
    }

private:
    // Null when there is none.
    EGLConfig ChooseConfig() const
    {
        // clang-format off
        constexpr EGLint kAttributes[] = {
            EGL_RED_SIZE, 1, EGL_GREEN_SIZE, 1, EGL_BLUE_SIZE, 1, EGL_ALPHA_SIZE, 1,
            EGL_DEPTH_SIZE, 1, EGL_STENCIL_SIZE, 1,
            EGL_CONFORMANT, EGL_OPENGL_ES2_BIT,
            EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
            EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
            EGL_NONE};
        // clang-format on
        EGLConfig config = nullptr;
        EGLint count = 0;
        gl.chooseConfig(m_display, kAttributes, &config, 1, &count);
        return config;
    }

    EGLDisplay m_display;
    EGLSurface m_savedDraw;
    EGLSurface m_savedRead;
    EGLContext m_savedContext;
    EGLDisplay m_savedDisplay;
    EGLContext m_context = EGL_NO_CONTEXT;
    EGLSurface m_surface = EGL_NO_SURFACE;
};

std::string TextOrEmpty(const void* text)
{
    return text != nullptr ? static_cast<const char*>(text) : "";
}

}  // namespace

bool LoadGLLibraries()
{
    const std::lock_guard lock(glMutex);
    if (gl.egl != nullptr)
        return true;
    gl.egl = OpenLibrary("libEGL_velmar.so", "libEGL.so", "EGL");
    if (gl.egl != nullptr)
        gl.gles = OpenLibrary("libGLESv2_velmar.so", "libGLESv2.so", "GLES");
    if (gl.gles == nullptr)
    {
        CloseLibraries();
        return false;
    }
    ResolveEntryPoints();
    return true;
}

void UnloadGLLibraries()
{
    const std::lock_guard lock(glMutex);
    CloseLibraries();
}

bool GetGPUGlInfo(GpuGlInfo& info)
{
    const std::lock_guard lock(glMutex);
    if (!gl.complete)
        return false;
    EGLDisplay display = gl.getDisplay(EGL_DEFAULT_DISPLAY);
    if (display == EGL_NO_DISPLAY)
    {
        LogError(kGpuUtilsTag, "GetGPUGlInfo: Failed to create EGLDisplay");
        return false;
    }
    if (!gl.initialize(display, nullptr, nullptr))
        return FailWithEglError("Failed to initialize EGL:");

    ThrowAwayContext context(display);
    if (!context.Create() || !context.MakeCurrent())
        return false;
    info.eglVendor = TextOrEmpty(gl.queryString(display, EGL_VENDOR));
    info.eglVersion = TextOrEmpty(gl.queryString(display, EGL_VERSION));

    if (!context.MakeCurrent())
        return false;
    info.glVendor = TextOrEmpty(gl.getString(GL_VENDOR));
    info.glVersion = TextOrEmpty(gl.getString(GL_VERSION));
    info.glRenderer = TextOrEmpty(gl.getString(GL_RENDERER));
    info.glShadingLanguageVersion = TextOrEmpty(gl.getString(GL_SHADING_LANGUAGE_VERSION));
    return true;
}

uint32_t GetMaxGPUClock()
{
    std::ifstream list(ZyvPlatform::DevicePath(kFrequencyListPath));
    if (!list)
    {
        LogError(kGpuUtilsTag, "Could not read maximum GPU clock");
        return 1;
    }

    // The driver lists the highest frequency first, so only the first number of each whole line is looked at.
    uint32_t maximum = 0;
    for (std::string line; std::getline(list, line).good();)
        maximum = std::max(maximum, static_cast<uint32_t>(std::strtoul(line.c_str(), nullptr, 10)));
    return maximum;
}

}  // namespace ZyvProfiler
