// Shorthands for the GL state that the shim reads and sets. Callers suspend the driver states around them.
#pragma once

#include "shim/runtime/DriverEntryTable.h"

namespace ZyvShim
{

inline GLint GetInteger(GLenum name)
{
    GLint value = 0;
    CallDriver<Entry::glGetIntegerv>(name, &value);
    return value;
}

inline bool IsEnabled(GLenum capability)
{
    return CallDriver<Entry::glIsEnabled>(capability) != GL_FALSE;
}

inline void SetEnabled(GLenum capability, bool enabled)
{
    if (enabled)
        CallDriver<Entry::glEnable>(capability);
    else
        CallDriver<Entry::glDisable>(capability);
}

// Returns the pending GL error and clears it.
inline GLenum TakeGLError()
{
    return CallDriver<Entry::glGetError>();
}

}  // namespace ZyvShim
