// The part of Perfetto's client API that our data source uses, for machines without the client library.
// It speaks the producer protocol to the real tracing service.
#pragma once

#include "perfetto/DataSource.h"
#include "perfetto/TracePacket.h"
