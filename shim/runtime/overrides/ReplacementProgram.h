#pragma once

#include "shim/runtime/overrides/RequestQueue.h"

namespace ZyvShim
{

// A new linked program of the request's sources that can stand in for `program`: it has the same attribute
// locations, feedback varyings, uniform values and block bindings. 0 when it cannot be built, which leaves
// nothing behind. Needs the shim lock and suspended driver states.
GLuint BuildReplacement(GLuint program, const SourceRequest<ZyvStream::OverrideRequest>& request);

}  // namespace ZyvShim
