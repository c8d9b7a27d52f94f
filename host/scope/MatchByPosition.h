#pragma once

#include "host/scope/ChunkRecords.h"

namespace KVR
{

// Gives `surface`, the current one, its drawcall results without the help of draw ids: the first bin says which draw
// calls there are, and every bin is taken to repeat them in that order.
void MatchDrawcallsByPosition(ChunkRecords& records, TraceSurface& surface);

}  // namespace KVR
