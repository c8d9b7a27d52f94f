// Carrying a program's uniforms and uniform blocks over to its replacement, where they go by the same names.
// Both programs are linked. Needs the shim lock, which guards the scratch buffers.
#pragma once

#include "shim/runtime/overrides/ProgramOverrideRecord.h"

namespace ZyvShim
{

// Copies the values and the block bindings. False when out of memory.
bool CopyUniforms(GLuint program, GLuint replacement);

// Makes `replacement` the record's, with maps that lead into it.
void RemapOverrideLocations(ProgramOverrideRecord& record, GLuint replacement);

}  // namespace ZyvShim
