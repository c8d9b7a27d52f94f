#include "shim/runtime/overrides/RenderStateSaving.h"

#include "shim/runtime/driver/GLState.h"
#include "shim/runtime/driver/GLStateGuards.h"
#include "shim/runtime/driver/SuspendedDriverStates.h"
#include "shim/runtime/state/Hooks.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <tuple>

namespace ZyvShim
{

namespace
{

// The first version whose contexts keep blending and colour masks for each draw buffer. Earlier ones from 3.0 on
// may keep them by an extension, which names its calls with a suffix.
constexpr int kDrawBufferStateVersion = 32;

struct DrawBufferExtension
{
    std::string_view name;
    const char* suffix;
};

constexpr DrawBufferExtension kDrawBufferExtensions[] = {
    {"GL_OES_draw_buffers_indexed", "OES"},
    {"GL_EXT_draw_buffers_indexed", "EXT"},
};

// The first version with a draw framebuffer that can be bound apart from the read one.
constexpr int kDrawFramebufferVersion = 30;

// The most that any stencil buffer has.
constexpr GLint kMostStencilBits = 8;

// While it lives, the draw framebuffer is one of the shim's own, with a stencil buffer of the most bits. The
// application's framebuffer and renderbuffer bindings come back with it. Its calls may fail, for want of memory
// say, so whoever makes one holds an UnnoticedGLCalls.
class StencilFramebuffer
{
public:
    explicit StencilFramebuffer(int version)
        : m_target(version >= kDrawFramebufferVersion ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER),
          m_ownFramebuffer(m_target, GL_DRAW_FRAMEBUFFER_BINDING)
    {
        CallDriver<Entry::glGenRenderbuffers>(1, &m_renderbuffer);
        CallDriver<Entry::glBindRenderbuffer>(GL_RENDERBUFFER, m_renderbuffer);
        CallDriver<Entry::glRenderbufferStorage>(GL_RENDERBUFFER, GL_STENCIL_INDEX8, 1, 1);
        CallDriver<Entry::glGenFramebuffers>(1, &m_framebuffer);
        CallDriver<Entry::glBindFramebuffer>(m_target, m_framebuffer);
        CallDriver<Entry::glFramebufferRenderbuffer>(m_target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_renderbuffer);
    }

    // The bindings that the deletions leave are the application's again once the members go.
    ~StencilFramebuffer()
    {
        CallDriver<Entry::glDeleteFramebuffers>(1, &m_framebuffer);
        CallDriver<Entry::glDeleteRenderbuffers>(1, &m_renderbuffer);
    }

    StencilFramebuffer(const StencilFramebuffer&) = delete;
    StencilFramebuffer& operator=(const StencilFramebuffer&) = delete;

    // Asking also has GL take note of the framebuffer's stencil bits.
    bool Complete() const { return CallDriver<Entry::glCheckFramebufferStatus>(m_target) == GL_FRAMEBUFFER_COMPLETE; }

private:
    // Before GLES 3.0 one binding serves drawing and reading; from then on only the draw one is the shim's.
    const GLenum m_target;
    const SavedValue<Entry::glBindFramebuffer> m_ownFramebuffer;
    const SavedValue<Entry::glBindRenderbuffer> m_ownRenderbuffer{GL_RENDERBUFFER, GL_RENDERBUFFER_BINDING};
    GLuint m_renderbuffer = 0;
    GLuint m_framebuffer = 0;
};

// GL answers a stencil reference cut to the stencil bits of the bound draw framebuffer, which a window surface
// may lack. Cut to the most bits that a stencil buffer has, it passes and fails as the application's own does
// on any framebuffer: so the references are read where such a framebuffer is bound.
void ReadStencilReferences(RenderStateShadow& shadow, int version)
{
    const auto read = [&] {
        shadow.stencilFront.reference = GetInteger(GL_STENCIL_REF);
        shadow.stencilBack.reference = GetInteger(GL_STENCIL_BACK_REF);
    };
    if (GetInteger(GL_STENCIL_BITS) < kMostStencilBits)
    {
        const UnnoticedGLCalls unnoticed;
        const StencilFramebuffer framebuffer(version);
        if (framebuffer.Complete())
            return read();
    }
    read();
}

Box GetBox(GLenum name)
{
    GLint box[4] = {};
    CallDriver<Entry::glGetIntegerv>(name, box);
    return {box[0], box[1], box[2], box[3]};
}

// Asked of the version text, as an older context would answer the version numbers with an error. 0 when unknown.
int ContextVersion()
{
    const auto* const text = reinterpret_cast<const char*>(CallDriver<Entry::glGetString>(GL_VERSION));
    int major = 0;
    int minor = 0;
    if (text == nullptr || std::sscanf(text, "OpenGL ES %d.%d", &major, &minor) != 2)
        return 0;
    return major * 10 + minor;
}

// Whether the space-separated list holds the name.
bool Lists(std::string_view names, std::string_view name)
{
    for (size_t start = 0; start < names.size();)
    {
        const size_t end = std::min(names.find(' ', start), names.size());
        if (names.substr(start, end - start) == name)
            return true;
        start = end + 1;
    }
    return false;
}

// How the context names the calls for one draw buffer's state, or null when it has none.
const char* DrawBufferCallSuffix(int version)
{
    if (version >= kDrawBufferStateVersion)
        return "";
    const auto* const extensions = reinterpret_cast<const char*>(CallDriver<Entry::glGetString>(GL_EXTENSIONS));
    if (extensions == nullptr)
        return nullptr;
    for (const DrawBufferExtension& extension : kDrawBufferExtensions)
    {
        if (Lists(extensions, extension.name))
            return extension.suffix;
    }
    return nullptr;
}

// Only for calls without an id. For a name with one the driver hands out its dispatching entry, which leads to the
// shim's own wrapper.
template <typename Function>
Function* FindFunction(const char* name, const char* suffix)
{
    char fullName[32] = {};
    if (std::snprintf(fullName, sizeof(fullName), "%s%s", name, suffix) >= static_cast<int>(sizeof(fullName)))
        return nullptr;
    return reinterpret_cast<Function*>(CallDriver<Entry::eglGetProcAddress>(fullName));
}

DrawBufferFunctions FindDrawBufferFunctions(int version)
{
    const char* const suffix = DrawBufferCallSuffix(version);
    if (suffix == nullptr)
        return {};
    return {FindFunction<std::remove_pointer_t<PFNGLISENABLEDIPROC>>("glIsEnabledi", suffix),
            FindFunction<std::remove_pointer_t<PFNGLCOLORMASKIPROC>>("glColorMaski", suffix)};
}

GLuint CountDrawBuffers(const DrawBufferFunctions& functions)
{
    if (functions.isEnabledi == nullptr || functions.colorMaski == nullptr)
        return 1;
    return std::clamp<GLuint>(GetInteger(GL_MAX_DRAW_BUFFERS), 1, RenderStateShadow::kMaxDrawBuffers);
}

void SaveDrawBufferState(RenderStateShadow& shadow, int version)
{
    shadow.drawBufferFunctions = FindDrawBufferFunctions(version);
    shadow.drawBufferCount = CountDrawBuffers(shadow.drawBufferFunctions);
    if (shadow.drawBufferCount == 1)
    {
        GLboolean mask[4] = {};
        CallDriver<Entry::glGetBooleanv>(GL_COLOR_WRITEMASK, mask);
        shadow.drawBuffers[0] = {IsEnabled(GL_BLEND), {mask[0], mask[1], mask[2], mask[3]}};
        return;
    }

    GLuint index = 0;
    for (DrawBufferState& buffer : shadow.DrawBuffers())
    {
        buffer.blendEnabled = shadow.drawBufferFunctions.isEnabledi(GL_BLEND, index) != GL_FALSE;
        buffer.colorMask = ReadColorMask(index);
        ++index;
    }
}

}  // namespace

WriteMask ReadColorMask(GLuint drawBuffer)
{
    GLint mask[4] = {};
    CallDriver<Entry::glGetIntegeri_v>(GL_COLOR_WRITEMASK, drawBuffer, mask);
    WriteMask channels;
    for (size_t channel = 0; channel < std::size(mask); ++channel)
        channels[channel] = mask[channel] != 0 ? GL_TRUE : GL_FALSE;
    return channels;
}

void SaveRenderState(RenderStateShadow& shadow)
{
    const SuspendedDriverStates suspended;
    const int version = ContextVersion();
    shadow.cullEnabled = IsEnabled(GL_CULL_FACE);
    shadow.cullMode = GetInteger(GL_CULL_FACE_MODE);
    shadow.scissorEnabled = IsEnabled(GL_SCISSOR_TEST);
    shadow.scissorBox = GetBox(GL_SCISSOR_BOX);
    shadow.viewport = GetBox(GL_VIEWPORT);
    shadow.stencilEnabled = IsEnabled(GL_STENCIL_TEST);
    for (const auto& [own, function, mask] :
         {std::tuple(&shadow.stencilFront, GL_STENCIL_FUNC, GL_STENCIL_VALUE_MASK),
          std::tuple(&shadow.stencilBack, GL_STENCIL_BACK_FUNC, GL_STENCIL_BACK_VALUE_MASK)})
    {
        own->function = static_cast<GLenum>(GetInteger(function));
        own->mask = static_cast<GLuint>(GetInteger(mask));
    }
    if (!shadow.stencilReferencesFollowed)
    {
        ReadStencilReferences(shadow, version);
        shadow.stencilReferencesFollowed = AllWrappersInstalled(GetProfilerShimState());
    }
    shadow.depthEnabled = IsEnabled(GL_DEPTH_TEST);
    shadow.depthFunction = GetInteger(GL_DEPTH_FUNC);
    shadow.multisampleEnabled = IsEnabled(GL_MULTISAMPLE_EXT);
    SaveDrawBufferState(shadow, version);
}

}  // namespace ZyvShim
