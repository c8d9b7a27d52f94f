#pragma once

#include <ZyvProfiler/ReplayCallback.h>

#include <string>

namespace ZyvProfiler
{

// A capture file that the next trace is to replay.
struct TraceTestFile
{
    std::string path;
    std::string renderer;
    ReplayCallback done;
};

}  // namespace ZyvProfiler
