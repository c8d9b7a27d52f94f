#pragma once

#include "shim/runtime/driver/DriverEntryTable.h"
#include "shim/runtime/state/FlagSet.h"

#include <span>

namespace ZyvShim
{

// x, y, width, height
using Box = std::array<Relaxed<GLint>, 4>;

// red, green, blue, alpha
using WriteMask = std::array<Relaxed<GLboolean>, 4>;

struct StencilFunction
{
    Relaxed<GLenum> function{GL_ALWAYS};
    Relaxed<GLint> reference;
    Relaxed<GLuint> mask{~0U};
};

// The calls for one draw buffer's state that the driver offers no id for. Null where the current context has no
// such state.
struct DrawBufferFunctions
{
    PFNGLISENABLEDIPROC isEnabledi = nullptr;
    PFNGLCOLORMASKIPROC colorMaski = nullptr;
};

// GL keeps these apart for each draw buffer.
struct DrawBufferState
{
    Relaxed<bool> blendEnabled;
    WriteMask colorMask = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
};

// The render state as the application wants it, kept for when the host forces other values.
//
// It is certain to be right only while `forced` is set: before, the wrappers that keep it may not be installed.
struct RenderStateShadow
{
    static constexpr GLint kUnbounded = 99999;
    static constexpr GLuint kMaxDrawBuffers = 16;

    // Those that GL keeps apart: one where the context has no state for each.
    std::span<DrawBufferState> DrawBuffers() { return std::span(drawBuffers).first(drawBufferCount); }
    std::span<const DrawBufferState> DrawBuffers() const { return std::span(drawBuffers).first(drawBufferCount); }

    Relaxed<bool> cullEnabled;
    Relaxed<GLenum> cullMode{GL_BACK};
    Relaxed<bool> scissorEnabled;
    Box scissorBox = {0, 0, kUnbounded, kUnbounded};
    Box viewport = {0, 0, kUnbounded, kUnbounded};
    Relaxed<bool> stencilEnabled;
    StencilFunction stencilFront;
    StencilFunction stencilBack;
    Relaxed<bool> depthEnabled;
    Relaxed<GLenum> depthFunction{GL_LESS};
    Relaxed<bool> multisampleEnabled;
    std::array<DrawBufferState, kMaxDrawBuffers> drawBuffers;
    Relaxed<GLuint> drawBufferCount{1};

    // Set and used on the context's own thread.
    DrawBufferFunctions drawBufferFunctions;  // set with the count
    bool colorWritesOff = false;              // GL's colour masks are the forced ones

    // Guarded by the shim lock.
    bool forced = false;     // GL's state may differ from the application's
    OverrideFlags forcedBy;  // every override that has been in force since the state was last set

    // The stencil references are the application's own: the wrappers have seen every change since they were
    // taken. GL answers them only cut to the stencil bits of the bound framebuffer.
    bool stencilReferencesFollowed = false;
};

}  // namespace ZyvShim
