// Reading the current context's render state.
#pragma once

#include "shim/runtime/state/RenderStateShadow.h"

namespace ZyvShim
{

// Reads the current context's state into the shadow.
void SaveRenderState(RenderStateShadow& shadow);

Box GetBox(GLenum name);

}  // namespace ZyvShim
