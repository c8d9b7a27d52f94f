#include "shim/runtime/overrides/RenderStateSaving.h"

#include "shim/runtime/driver/GLState.h"
#include "shim/runtime/driver/SuspendedDriverStates.h"

namespace ZyvShim
{

namespace
{

StencilFunction GetStencilFunction(GLenum function, GLenum reference, GLenum mask)
{
    return {static_cast<GLenum>(GetInteger(function)), GetInteger(reference), static_cast<GLuint>(GetInteger(mask))};
}

}  // namespace

Box GetBox(GLenum name)
{
    GLint box[4] = {};
    CallDriver<Entry::glGetIntegerv>(name, box);
    return {box[0], box[1], box[2], box[3]};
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
    shadow.blendEnabled = IsEnabled(GL_BLEND);
    shadow.depthEnabled = IsEnabled(GL_DEPTH_TEST);
    shadow.depthFunction = GetInteger(GL_DEPTH_FUNC);

    GLboolean mask[4] = {};
    CallDriver<Entry::glGetBooleanv>(GL_COLOR_WRITEMASK, mask);
    shadow.colorMask = {mask[0], mask[1], mask[2], mask[3]};
    shadow.multisampleEnabled = IsEnabled(GL_MULTISAMPLE_EXT);
}

}  // namespace ZyvShim
