#pragma once

#include "shim/runtime/driver/DriverEntryTable.h"
#include "shim/runtime/state/FlagSet.h"

namespace ZyvShim
{

// x, y, width, height
using Box = std::array<Relaxed<GLint>, 4>;

struct StencilFunction
{
    Relaxed<GLenum> function{GL_ALWAYS};
    Relaxed<GLint> reference;
    Relaxed<GLuint> mask{~0U};
};

// The render state as the application wants it, kept for when the host forces other values.
//
// It is certain to be right only while `forced` is set: before, the wrappers that keep it may not be installed.
struct RenderStateShadow
{
    static constexpr GLint kUnbounded = 99999;

    Relaxed<bool> cullEnabled;
    Relaxed<GLenum> cullMode{GL_BACK};
    Relaxed<bool> scissorEnabled;
    Box scissorBox = {0, 0, kUnbounded, kUnbounded};
    Box viewport = {0, 0, kUnbounded, kUnbounded};
    Relaxed<bool> stencilEnabled;
    StencilFunction stencilFront;
    StencilFunction stencilBack;
    Relaxed<bool> blendEnabled;
    Relaxed<bool> depthEnabled;
    Relaxed<GLenum> depthFunction{GL_LESS};
    std::array<Relaxed<GLboolean>, 4> colorMask = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    Relaxed<bool> multisampleEnabled;

    // Guarded by the shim lock.
    bool forced = false;          // GL's state may differ from the application's
    bool viewportForced = false;  // and so may its viewport
    OverrideFlags forcedBy;       // every override that has been in force since the state was last set
};

}  // namespace ZyvShim
