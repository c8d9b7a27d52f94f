#pragma once

#include <cstdint>
#include <vector>

// The valid inputs from which a fuzz target starts. Each target has its own definition.
std::vector<std::vector<uint8_t>> MakeSeeds();
