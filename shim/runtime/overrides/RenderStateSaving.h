// Reading the current context's render state.
#pragma once

#include "shim/runtime/state/RenderStateShadow.h"

namespace ZyvShim
{

// Reads the current context's state into the shadow.
void SaveRenderState(RenderStateShadow& shadow);

// What GL has for one draw buffer now; for a shadow whose count is above one.
WriteMask ReadColorMask(GLuint drawBuffer);

}  // namespace ZyvShim
