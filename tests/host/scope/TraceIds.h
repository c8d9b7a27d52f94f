#pragma once

#include "host/scope/TraceData.h"

namespace ZyvTest
{

// Whether each record's id is its position, and each id in a list names a record of the same context.
bool IdsAreSound(const KVR::TraceData& data);

}  // namespace ZyvTest
