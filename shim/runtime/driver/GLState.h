// Shorthands for the GL state that the shim reads and sets. Callers suspend the driver states around them.
#pragma once

#include "shim/runtime/driver/DriverEntryTable.h"

namespace ZyvShim
{

// For a getter whose last argument receives one integer. 0 when the driver does not know the answer.
template <Entry Getter, typename... Args>
GLint Query(Args... args)
{
    GLint value = 0;
    CallDriver<Getter>(args..., &value);
    return value;
}

inline GLint GetInteger(GLenum name)
{
    return Query<Entry::glGetIntegerv>(name);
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
