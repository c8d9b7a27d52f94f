#include "shim/runtime/overrides/RenderStateSaving.h"

#include "shim/runtime/driver/GLState.h"
#include "shim/runtime/driver/SuspendedDriverStates.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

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

StencilFunction GetStencilFunction(GLenum function, GLenum reference, GLenum mask)
{
    return {static_cast<GLenum>(GetInteger(function)), GetInteger(reference), static_cast<GLuint>(GetInteger(mask))};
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
const char* DrawBufferCallSuffix()
{
    if (ContextVersion() >= kDrawBufferStateVersion)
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

template <typename Function>
Function* FindFunction(const char* name, const char* suffix)
{
    char fullName[32] = {};
    if (std::snprintf(fullName, sizeof(fullName), "%s%s", name, suffix) >= static_cast<int>(sizeof(fullName)))
        return nullptr;
    return reinterpret_cast<Function*>(CallDriver<Entry::eglGetProcAddress>(fullName));
}

DrawBufferFunctions FindDrawBufferFunctions()
{
    const char* const suffix = DrawBufferCallSuffix();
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

void SaveDrawBufferState(RenderStateShadow& shadow)
{
    shadow.drawBufferFunctions = FindDrawBufferFunctions();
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
    shadow.cullEnabled = IsEnabled(GL_CULL_FACE);
    shadow.cullMode = GetInteger(GL_CULL_FACE_MODE);
    shadow.scissorEnabled = IsEnabled(GL_SCISSOR_TEST);
    shadow.scissorBox = GetBox(GL_SCISSOR_BOX);
    shadow.viewport = GetBox(GL_VIEWPORT);
    shadow.stencilEnabled = IsEnabled(GL_STENCIL_TEST);
    shadow.stencilFront = GetStencilFunction(GL_STENCIL_FUNC, GL_STENCIL_REF, GL_STENCIL_VALUE_MASK);
    shadow.stencilBack = GetStencilFunction(GL_STENCIL_BACK_FUNC, GL_STENCIL_BACK_REF, GL_STENCIL_BACK_VALUE_MASK);
    shadow.depthEnabled = IsEnabled(GL_DEPTH_TEST);
    shadow.depthFunction = GetInteger(GL_DEPTH_FUNC);
    shadow.multisampleEnabled = IsEnabled(GL_MULTISAMPLE_EXT);
    SaveDrawBufferState(shadow);
}

}  // namespace ZyvShim
