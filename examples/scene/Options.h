/*
 * Holds the settings of the scene program with their defaults, the usage text that describes them,
 * and the parser that fills them in.
 */
#pragma once

#include "examples/headless/HeadlessContext.h"

#include <cstdint>
#include <optional>
#include <span>

namespace ZyvExample
{

struct Options
{
    uint64_t frames = 300;  // 0: until a signal
    // The parser accepts only positive dimensions.
    Size size{640, 360};
    unsigned framesPerSecond = 60;  // 0: unpaced
    // When set by the parser, the other fields hold their defaults and are not meant to be
    // rendered with.
    bool help = false;
};

// The defaults are repeated here by hand, so a change to a field's initializer needs the same
// change in this text.
inline constexpr char kUsage[] = R"(Usage: zyv_scene [OPTION...]
Renders a small GLES 3 scene without a window: an offscreen pass and a main pass in every frame.
It ends by printing what it drew and a checksum of the last frame. A GL error ends it with status 1.

  --frames N   frames to render; 0 goes on until SIGINT or SIGTERM (default 300)
  --size WxH   size of the main pass in pixels (default 640x360)
  --fps N      at most N frames a second; 0 renders as fast as it can (default 60)
  --help       print this
)";

// Nothing when the arguments make no sense.
std::optional<Options> ParseOptions(std::span<char*> arguments);

}  // namespace ZyvExample
