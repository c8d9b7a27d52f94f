// What both ways of matching a surface's per-bin drawcall records to the application's draw calls share.
#pragma once

#include "host/scope/TraceData.h"

namespace KVR
{

// A result of the drawcall's type that has gathered nothing yet.
TraceDrawcallResult EmptyResultFor(const TraceDrawcall& drawcall);

// Adds the drawcall to the result. False, and nothing is added, when their types differ.
bool Gather(TraceDrawcallResult& result, const TraceDrawcall& drawcall);

// Whether the surface has bins to match. Leaves it without results.
bool PrepareForMatching(TraceSurface& surface);

}  // namespace KVR
